#include "platform/confine/Confinement.h"

#include "platform/confine/Landlock.h"
#include "platform/kernel/FileUse.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::confine {

namespace fs = std::filesystem;

namespace {

std::uint64_t AccessOf(Grant grant, bool directory, std::uint64_t handled) {
    using namespace fs_access;
    std::uint64_t access = 0;
    switch (grant) {
    case Grant::Write: access = handled; break;
    case Grant::Read: access = Execute | ReadFile | ReadDir; break;
    case Grant::Files: access = ReadFile | ReadDir | WriteFile | Truncate | MakeReg | RemoveFile; break;
    case Grant::Device: access = ReadFile | WriteFile | Truncate | IoctlDev; break;
    }
    if (!directory) access &= OnFiles;
    return access & handled;
}

std::string Reason(const fs::path& path) {
    return "the confinement cannot take " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

void Confinement::Allow(const fs::path& path, Grant grant) {
    // As the kernel names it, so that Writable compares like with like.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    rules_.push_back({error ? path.lexically_normal() : canonical, grant});
}

void Confinement::AllowConnect(std::uint16_t port) { ports_.push_back(port); }

bool Confinement::Writable(const fs::path& path) const {
    for (const Rule& rule : rules_) {
        if (rule.grant != Grant::Write && rule.grant != Grant::Files) continue;
        const fs::path relative = path.lexically_relative(rule.path);
        if (relative.empty() || *relative.begin() == "..") continue;
        // Files of that directory only, not of those below it.
        if (rule.grant == Grant::Files && std::distance(relative.begin(), relative.end()) != 1) continue;
        return true;
    }
    return false;
}

Confinement::Outcome Confinement::Apply() const {
    const int abi = LandlockAbi();
    if (abi == 0) return Outcome::NotOffered;
    const std::uint64_t handledFs = FsAccessOfAbi(abi);
    // No TCP at all but the ports granted: the run installs files, and what it starts has no
    // business reaching the network (or listening on it).
    const std::uint64_t handledNet = abi >= 4 ? net_access::BindTcp | net_access::ConnectTcp : 0;
    std::uint64_t scoped = abi >= 6 ? scope::AbstractUnixSocket | scope::Signal : 0;
    if (abstractSockets_) scoped &= ~scope::AbstractUnixSocket;
    try {
        Ruleset ruleset(abi, handledFs, handledNet, scoped);
        for (const Rule& rule : rules_) {
            const int fd = ::open(rule.path.c_str(), O_PATH | O_CLOEXEC);
            if (fd < 0) {
                // What the run cannot open it cannot reach anyway (another user's home).
                if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) continue;
                throw ConfineError(Reason(rule.path));
            }
            struct stat status {};
            const bool opened = ::fstat(fd, &status) == 0;
            const bool added =
                opened && ruleset.AllowBeneath(fd, AccessOf(rule.grant, S_ISDIR(status.st_mode), handledFs));
            const int error = errno;
            ::close(fd);
            errno = error;
            if (!added) throw ConfineError(Reason(rule.path));
        }
        if (handledNet != 0) {
            for (const std::uint16_t port : ports_) {
                if (!ruleset.AllowPort(port, net_access::ConnectTcp))
                    throw ConfineError("the confinement cannot take TCP port " + std::to_string(port) + ": " +
                                       std::strerror(errno));
            }
        }
        if (!ruleset.RestrictSelf()) throw ConfineError(std::string("landlock_restrict_self: ") + std::strerror(errno));
        // The kernel's check for files in use now sees only the processes of the confinement.
        kernel::SetHoldersHidden(true);
    } catch (const std::system_error& error) {
        // Offered but not usable here (turned off at boot answers the version probe with an error).
        if (error.code().value() == EOPNOTSUPP || error.code().value() == ENOSYS) return Outcome::NotOffered;
        throw ConfineError(error.what());
    }
    return Outcome::Confined;
}

}  // namespace platform::confine
