/*
 * Reads directories and files through descriptors the caller holds, trying first with O_NOATIME
 * and falling back to a duplicate or a plain open where that is refused.
 */
#include "platform/dryrun/HostTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::dryrun {

std::vector<std::string> NamesIn(int directory) {
    std::vector<std::string> names;
    const int copy = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
    // Either descriptor belongs to the listing and closedir closes it, so the caller's stays open.
    const int listed = copy >= 0 ? copy : ::dup(directory);
    if (listed < 0) return names;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

int OpenQuietly(int directory, const std::string& name, int flags) {
    flags |= O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::openat(directory, name.c_str(), flags | O_NOATIME);
    // Only EPERM, the refusal of O_NOATIME to a non-owner, earns a second try; any other error
    // goes back with errno set.
    if (fd >= 0 || errno != EPERM) return fd;
    return ::openat(directory, name.c_str(), flags);
}

bool ReadQuietly(int directory, const std::string& relative, std::string& content) {
    const int fd = OpenQuietly(directory, relative, O_RDONLY);
    if (fd < 0) return false;
    // A failed open leaves content untouched; a failed read leaves it with the part read so far.
    content.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace platform::dryrun
