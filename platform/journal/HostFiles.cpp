/*
 * Links or copies single files and sets their times. The path and one-handle forms of linking and
 * copying end in the two forms between directories, with AT_FDCWD for plain paths. A link is tried
 * first and a copy is the fallback; a copy that fails partway removes what it created. Only the
 * counter for temporary names is shared between calls.
 */
#include "platform/journal/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

struct timespec Timespec(std::int64_t nanoseconds) {
    struct timespec time {};
    time.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    time.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    return time;
}

bool CopyBytes(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // write may take less than asked: of 65536 bytes it may take 40000, and the next turn
        // sends the other 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                if (written == 0) errno = ENOSPC;
                return false;
            }
            done += written;
        }
    }
}

}  // namespace

bool CopyFile(const fs::path& from, const fs::path& to) { return CopyFileAt(AT_FDCWD, from.string(), to); }

bool CopyFileAt(int directory, const std::string& name, const fs::path& to) {
    return CopyFileBetween(directory, name, AT_FDCWD, to.string());
}

bool CopyFileBetween(int fromDirectory, const std::string& fromName, int toDirectory, const std::string& toName) {
    struct stat status {};
    const int in = ::openat(fromDirectory, fromName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return false;
    if (::fstat(in, &status) != 0) {
        ::close(in);
        return false;
    }
    // O_EXCL makes an existing name fail here, before the cleanup below could remove it. Mode 0600
    // keeps unfinished content to the owner until the real mode is set.
    const int out = ::openat(toDirectory, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = CopyBytes(in, out);
    if (ok) {
        // Times are set after the content, since writing moves the modification time. They were
        // read before the copy, which may itself change the source's access time.
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ok = ::fchmod(out, status.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    }
    const int saved = errno;
    ::close(in);
    if (::close(out) != 0 && ok) ok = false;
    if (!ok) {
        ::unlinkat(toDirectory, toName.c_str(), 0);
        errno = saved;
    }
    return ok;
}

bool LinkOrCopy(const fs::path& from, const fs::path& to) { return LinkOrCopyAt(AT_FDCWD, from.string(), to); }

bool LinkOrCopyAt(int directory, const std::string& name, const fs::path& to) {
    return LinkOrCopyBetween(directory, name, AT_FDCWD, to.string());
}

bool LinkOrCopyBetween(int fromDirectory, const std::string& fromName, int toDirectory, const std::string& toName) {
    if (::linkat(fromDirectory, fromName.c_str(), toDirectory, toName.c_str(), 0) == 0) return true;
    // Only errors that mean no link can be made here lead to a copy; others, such as EEXIST for a
    // taken name, go back to the caller.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP) return false;
    return CopyFileBetween(fromDirectory, fromName, toDirectory, toName);
}

bool SetTimes(const fs::path& host, std::int64_t accessed, std::int64_t modified) {
    return SetTimesAt(AT_FDCWD, host.string(), accessed, modified);
}

bool SetTimesAt(int directory, const std::string& name, std::int64_t accessed, std::int64_t modified) {
    const struct timespec times[2] = {Timespec(accessed), Timespec(modified)};
    return ::utimensat(directory, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string TemporaryNameFor(const std::string& name) {
    // With the counter at 0, a.txt in process 41 gives .a.txt.~41-u0, then -u1. The process id
    // keeps processes apart, the atomic counter threads.
    static std::atomic<unsigned> counter{0};
    return "." + name + ".~" + std::to_string(::getpid()) + "-u" + std::to_string(counter++);
}

}  // namespace platform::journal
