/*
 * Builds a file's new content under a temporary name in the target's directory and puts it in
 * place with one rename. Begin checks the target and opens the temporary file, Write and
 * SetLastWriteTime work on its descriptor, and Commit closes and renames it. Whatever ends without
 * a successful rename goes through Discard, which removes the temporary file. A non-empty
 * temporary_ means that this object owns a file to delete.
 */
#include "platform/lz/DestinationFile.h"

#include "platform/kernel/File.h"
#include "platform/kernel/PathResolution.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::lz {

namespace fs = std::filesystem;
using kernel::WinError;

namespace {

// Atomic, so that copies on several threads of one process draw different numbers.
std::atomic<unsigned> temporaryCounter{0};

// Hidden (a leading dot) and never a name a Windows path of the installation means, so a
// killed copy leaves nothing a script would take for data: ".<name>.~<pid>-<n>".
fs::path TemporaryBeside(const fs::path& target)
{
    // The same directory means the same file system, which rename needs. For DATA.TXT in process
    // 1234 the first name is ".DATA.TXT.~1234-0".
    return target.parent_path() / ("." + target.filename().string() + ".~" + std::to_string(::getpid()) + "-" +
                                   std::to_string(temporaryCounter++));
}

int OpenTemporary(const fs::path& target, bool exists, mode_t mode, fs::path& temporary)
{
    // Each attempt draws a new counter value, so a leftover file with the same process number is
    // stepped over, not overwritten.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryBeside(target);
        int fd;
        do {
            // O_EXCL makes the call fail on a name already there. A replacement starts as 0600, so
            // its content is not open to others before the old mode is set; a new file gets 0666
            // less the umask.
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // The new file keeps the permissions of the one it replaces.
            if (exists)
                ::fchmod(fd, mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself last through a power cut. Failures are ignored, because the new file is
// already in place by then.
void SyncDirectory(const fs::path& directory)
{
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DestinationFile::DestinationFile(DestinationFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1))
{
    // A moved-from path may still hold its text, and the other object's destructor would then
    // unlink the file that now belongs here.
    other.temporary_.clear();
}

DestinationFile& DestinationFile::operator=(DestinationFile&& other) noexcept
{
    // Without this test a self-move would discard its own temporary file.
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DestinationFile::~DestinationFile()
{
    Discard();
}

kernel::Result<DestinationFile> DestinationFile::Begin(const std::string& windowsPath)
{
    using R = kernel::Result<DestinationFile>;
    auto resolved = kernel::ResolvePath(windowsPath);
    if (!resolved)
        return R::Failure(resolved.Error());
    if (resolved->IsRoot() || resolved->kind == kernel::EntryKind::Directory ||
        resolved->kind == kernel::EntryKind::OpaqueLink)
        return R::Failure(kernel::ERROR_ACCESS_DENIED);
    DestinationFile destination;
    destination.target_ = resolved->host;
    const bool exists = resolved->Exists();
    if (exists) {
        // Opening the file for writing without truncating it says whether CREATE_ALWAYS
        // would be refused (read-only, in use) and changes nothing.
        auto probe = kernel::File::Create(windowsPath, kernel::GENERIC_WRITE, kernel::OPEN_EXISTING);
        if (!probe)
            return R::Failure(probe.Error());
        // A link inside the drives keeps pointing at its file: the file is replaced, not the link.
        if (resolved->isLink) {
            // The rename must hit the file behind the link, and the temporary file must lie beside
            // that file, which may be in another directory or file system.
            char buffer[PATH_MAX];
            if (::realpath(resolved->host.c_str(), buffer) == nullptr)
                return R::Failure(kernel::WinErrorFromErrno(errno));
            destination.target_ = buffer;
        }
    }
    destination.fd_ = OpenTemporary(destination.target_, exists, resolved->status.st_mode, destination.temporary_);
    if (destination.fd_ < 0) {
        // Nothing was created under this name, so the destructor must not unlink it; after EEXIST
        // it belongs to someone else's file.
        destination.temporary_.clear();
        return R::Failure(kernel::WinErrorFromErrno(errno));
    }
    return destination;
}

WinError DestinationFile::Write(const void* data, std::size_t size)
{
    if (fd_ < 0)
        return kernel::ERROR_INVALID_HANDLE;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take only part of the data: if 4 of 10 bytes go through, the next round starts
        // at byte 4 with 6 left.
        ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return kernel::WinErrorFromErrno(errno);
        if (n == 0)
            return kernel::ERROR_DISK_FULL;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return kernel::ERROR_SUCCESS;
}

WinError DestinationFile::SetLastWriteTime(kernel::FileTime time)
{
    if (fd_ < 0)
        return kernel::ERROR_INVALID_HANDLE;
    struct timespec times[2];
    // The access time is left as it is; only the modification time changes. Call this after the
    // last Write, which would set the time anew.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = kernel::UnixFromFileTime(time);
    // Ticks are 100 nanoseconds each, so a remainder of 1,234,567 within the second becomes
    // 123,456,700 nanoseconds.
    times[1].tv_nsec = static_cast<long>(time.ticks % 10'000'000) * 100;
    if (::futimens(fd_, times) != 0)
        return kernel::WinErrorFromErrno(errno);
    return kernel::ERROR_SUCCESS;
}

WinError DestinationFile::Flush()
{
    if (fd_ < 0)
        return kernel::ERROR_INVALID_HANDLE;
    // EINVAL and EROFS mean that the file cannot be synced at all, which is not a failed write.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        return kernel::WinErrorFromErrno(errno);
    return kernel::ERROR_SUCCESS;
}

WinError DestinationFile::Commit()
{
    WinError error = fd_ < 0 ? kernel::ERROR_INVALID_HANDLE : kernel::ERROR_SUCCESS;
    // The descriptor is given up before close reports, so Discard cannot close it a second time.
    // An error from close can be a delayed write error, and it prevents the rename.
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
        error = kernel::WinErrorFromErrno(errno);
    if (error == kernel::ERROR_SUCCESS) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = kernel::WinErrorFromErrno(errno);
        } else {
            // The name no longer belongs to this object, so the Discard below has nothing to
            // delete.
            temporary_.clear();
            SyncDirectory(target_.parent_path());
        }
    }
    Discard();
    return error;
}

// May be called repeatedly: both members are reset, so a second call does nothing. A Write after
// it gives ERROR_INVALID_HANDLE.
void DestinationFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace platform::lz
