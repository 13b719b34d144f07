/*
 * Moves the calling process into a mount namespace and cuts mount propagation, so that later
 * mounts stay private. It tries the direct way first, then a user namespace with identity
 * mappings, and reports a refusal as text in the result instead of throwing.
 */
#include "platform/dryrun/MountNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform::dryrun {

namespace {

// Counts the entries of /proc/self/task, one per thread; an unreadable /proc gives 0, which the
// caller refuses as well.
std::size_t ThreadCount() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The kernel takes an id map in a single write, so a short write counts as failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

NamespaceEntry Refused(const std::string& what) { return {false, false, what + ": " + std::strerror(errno)}; }

}  // namespace

NamespaceEntry EnterMountNamespace() {
    if (ThreadCount() != 1) return {false, false, "the process runs threads already"};
    // Taken before unshare, since inside a new user namespace both read as the overflow id until
    // the maps are written; user 1000 is then mapped by "1000 1000 1".
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    NamespaceEntry entry;
    if (::unshare(CLONE_NEWNS) != 0) {
        if (errno != EPERM) return Refused("no mount namespace");
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Refused("no user namespace");
        entry.userNamespace = true;
        // The same user and group inside: files the run makes belong to the user as always.
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1\n") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1\n"))
            return Refused("no mapping of the user in a user namespace");
    }
    // Nothing mounted here reaches the host's namespace, and nothing of it comes back in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Refused("no private mounts");
    entry.entered = true;
    return entry;
}

}  // namespace platform::dryrun
