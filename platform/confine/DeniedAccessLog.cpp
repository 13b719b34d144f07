#include "platform/confine/DeniedAccessLog.h"

#include "platform/kernel/AccessDenial.h"

#include <climits>
#include <ostream>

#include <unistd.h>

namespace platform::confine {

DeniedAccessLog::DeniedAccessLog(const Confinement& confinement, std::string program, std::ostream& out)
    : confinement_(confinement), program_(std::move(program)), out_(out) {}

void DeniedAccessLog::Refused(const std::filesystem::path& path) {
    // Inside the places the run may write, a refusal is the file's own permissions.
    if (confinement_.Writable(path)) return;
    std::lock_guard lock(mutex_);
    if (!written_.insert(path).second) return;
    out_ << program_ << ": access denied by the confinement: " << path.string() << "\n";
    out_.flush();
}

void DeniedAccessLog::Install(const Confinement& confinement, std::string program, std::ostream& out) {
    // Lives as long as the process: the kernel may report until the very end.
    auto* const log = new DeniedAccessLog(confinement, std::move(program), out);
    kernel::SetAccessDeniedHook([log](int directory, const std::string& name) {
        char buffer[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(directory);
        const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
        if (length <= 0) return;
        log->Refused(std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))) / name);
    });
}

}  // namespace platform::confine
