#include "platform/version/TemporaryCopy.h"

#include "platform/kernel/EndRequest.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"
#include "platform/version/InstallErrors.h"
#include "platform/version/VersionFlags.h"
#include "platform/version/VersionPaths.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace platform::version {

namespace {

// Names of the form the system's version library gives its temporary files; the
// counter starts from the process id so that two engines on one machine rarely collide,
// and CREATE_NEW settles the rest.
std::atomic<unsigned> nextNumber{static_cast<unsigned>(::getpid())};
constexpr unsigned NameCount = 0x10000;
constexpr std::size_t CopyBufferSize = 64 * 1024;

std::string TemporaryName(unsigned number) {
    char name[16];
    std::snprintf(name, sizeof name, "VER%04X.TMP", number & 0xFFFFu);
    return name;
}

}  // namespace

TemporaryCopy::~TemporaryCopy() {
    // Best-effort cleanup: a leftover VERxxxx.TMP harms nothing, as on the system.
    if (!path_.empty()) (void)kernel::DeleteFile(path_);
}

std::uint32_t TemporaryCopy::Create(const std::string& sourcePath, const std::string& directory) {
    auto source = kernel::File::Create(sourcePath, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!source) return VIF_CANNOTREADSRC | CauseBits(source.Error());

    kernel::Result<kernel::File> copy = kernel::Result<kernel::File>::Failure(kernel::ERROR_FILE_EXISTS);
    std::string path;
    for (unsigned attempt = 0; attempt < NameCount; ++attempt) {
        path = JoinPath(directory, TemporaryName(nextNumber++));
        copy = kernel::File::Create(path, kernel::GENERIC_WRITE, kernel::CREATE_NEW);
        if (copy || (copy.Error() != kernel::ERROR_FILE_EXISTS && copy.Error() != kernel::ERROR_ALREADY_EXISTS)) break;
    }
    if (!copy) return VIF_CANNOTCREATE | CauseBits(copy.Error());
    path_ = path;

    // A source that ends short of this size was cut while it was copied.
    auto size = source->Size();
    if (!size) return VIF_CANNOTREADSRC | CauseBits(size.Error());
    std::uint64_t copied = 0;
    std::vector<char> buffer(CopyBufferSize);
    for (;;) {
        // A signal ends the run: the copy is given up (and removed) instead of finished.
        if (kernel::EndRequested()) return VIF_CANNOTREADSRC;
        auto read = source->Read(buffer.data(), buffer.size());
        if (!read) return VIF_CANNOTREADSRC | CauseBits(read.Error());
        if (*read == 0) break;
        auto written = copy->Write(buffer.data(), *read);
        if (!written) return VIF_CANNOTCREATE | CauseBits(written.Error());
        copied += *read;
    }
    if (copied < *size) return VIF_CANNOTREADSRC;
    // A time that cannot be set loses no data, so it does not fail the install.
    if (auto time = source->LastWriteTime()) (void)copy->SetLastWriteTime(*time);
    if (kernel::WinError error = copy->Flush()) return VIF_CANNOTCREATE | CauseBits(error);
    return 0;
}

}  // namespace platform::version
