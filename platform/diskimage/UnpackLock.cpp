/*
 * Holds an exclusive flock on a file beside the cache directory for as long as the object lives,
 * waiting in the constructor until the lock is free.
 */
#include "platform/diskimage/UnpackLock.h"

#include "platform/diskimage/DiskImageCache.h"
#include "platform/kernel/Console.h"
#include "platform/kernel/QuotedPath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::diskimage {

UnpackLock::UnpackLock(const std::filesystem::path& cacheDirectory) {
    const std::filesystem::path file = cacheDirectory.string() + ".lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0)
        throw DiskImageError("cannot open " + kernel::QuotedPath(file) + ": " + std::strerror(errno),
                             kernel::WinErrorFromErrno(errno));
    // The first try does not block, so the notice appears only when there may be a wait.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (kernel::StandardErrorIsTerminal())
        kernel::WriteStandardError("Waiting while another process reads the same disk image...\n");
    int result;
    // A signal handler can interrupt the wait, which then starts again.
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {}
    if (result == 0) return;
    // close may change errno, so it is saved first.
    const int lockError = errno;
    ::close(fd_);
    throw DiskImageError("cannot lock " + kernel::QuotedPath(file) + ": " + std::strerror(lockError),
                         kernel::WinErrorFromErrno(lockError));
}

// Closing the descriptor gives up the lock; the file itself stays for the next process.
UnpackLock::~UnpackLock() { ::close(fd_); }

}  // namespace platform::diskimage
