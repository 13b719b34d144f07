/*
 * Makes, locks and removes the temporary directory of a dry run. A lock held on the directory for
 * the life of the object tells other runs that it is in use, and making a view first removes those
 * whose lock is free. Removal does not descend through links and stays on the mount where it
 * began, so mounts inside must be gone before a view can be removed whole.
 */
#include "platform/dryrun/ViewDirectory.h"

#include "platform/dryrun/HostTree.h"
#include "platform/dryrun/ViewError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::dryrun {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".setup-dry-run-";
// A view is made under this name and renamed to its own once it is locked, so that no
// other run ever sees it unlocked.
constexpr std::string_view kNewPrefix = ".setup-dry-run-new-";

// The mount a directory entry lies on, so that removing never crosses into another mount,
// not even a bind mount of the same file system.
struct Place {
    std::uint64_t device = 0;
    std::uint64_t mount = 0;
    bool hasMount = false;
    bool operator==(const Place&) const = default;
};

bool PlaceOf(int directory, const char* name, Place& place, mode_t& mode) {
    struct statx status {};
    if (::statx(directory, name, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH, STATX_TYPE | STATX_MODE | STATX_MNT_ID,
                &status) != 0)
        return false;
    place.device = (static_cast<std::uint64_t>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    // Without a mount id from the kernel, the comparison in RemoveContents rests on the device
    // alone.
    place.hasMount = (status.stx_mask & STATX_MNT_ID) != 0;
    place.mount = place.hasMount ? status.stx_mnt_id : 0;
    mode = status.stx_mode;
    return true;
}

// Empties a directory depth first and goes on after a failure; an entry that stays makes the
// removal of its parents fail, so they stay too.
void RemoveContents(int directory, const Place& top) {
    for (const std::string& name : NamesIn(directory)) {
        Place place;
        mode_t mode = 0;
        if (!PlaceOf(directory, name.c_str(), place, mode)) continue;
        if (!S_ISDIR(mode)) {
            ::unlinkat(directory, name.c_str(), 0);
            continue;
        }
        // A mount point reports the place of what is mounted on it, so it is neither entered nor
        // removed.
        if (!(place == top)) continue;
        // Without owner access a directory cannot be listed or emptied, so 0500 becomes 0700
        // first.
        if ((mode & S_IRWXU) != S_IRWXU) ::fchmodat(directory, name.c_str(), (mode & 07777) | S_IRWXU, 0);
        const int child = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        RemoveContents(child, top);
        ::close(child);
        ::unlinkat(directory, name.c_str(), AT_REMOVEDIR);
    }
}

// The views in base whose run has ended: nobody holds their lock any more.
void RemoveEndedViews(const fs::path& base) {
    std::error_code error;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The second test is needed because kNewPrefix itself begins with kPrefix: a view still
        // under its first name may not be locked yet.
        if (!name.starts_with(kPrefix) || name.starts_with(kNewPrefix)) continue;
        struct stat status {};
        if (::lstat(it->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        const int lock = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) continue;
        // The kernel drops the lock when its holder exits, even if killed, so getting it without
        // waiting shows that the run is over. It is kept until the removal is done.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) RemoveTree(it->path());
        ::close(lock);
    }
}

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
    throw ViewError("dry run: cannot " + what + " \"" + path.string() + "\": " + std::strerror(errno));
}

}  // namespace

ViewDirectory::ViewDirectory(const fs::path& base) {
    RemoveEndedViews(base);
    for (int attempt = 0;; ++attempt) {
        std::string pattern = (base / (std::string(kNewPrefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) Fail("create a directory in", base);
        const fs::path made = pattern;
        lock_ = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
            // Cleanup can overwrite errno, which Fail turns into its message.
            const int saved = errno;
            ::rmdir(made.c_str());
            errno = saved;
            Fail("lock", made);
        }
        // ".setup-dry-run-new-aB3xYz" becomes ".setup-dry-run-aB3xYz". The lock belongs to the
        // open directory, not to its name, so it survives the rename.
        path_ = base / (std::string(kPrefix) + made.filename().string().substr(kNewPrefix.size()));
        if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) return;
        const int saved = errno;
        ::close(lock_);
        lock_ = -1;
        ::rmdir(made.c_str());
        errno = saved;
        // Only a name already taken is tried again, with a new random one; attempts 0 to 10 allow
        // eleven tries.
        if (saved != EEXIST || attempt == 10) Fail("create", path_);
    }
}

ViewDirectory::~ViewDirectory() {
    // The tree goes before the lock, so that no other run takes it for an ended view and removes
    // it at the same time.
    RemoveTree(path_);
    ::close(lock_);
}

fs::path ViewBase(const fs::path& machineDirectory) {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path chosen = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::absolute(chosen, error), error);
    const fs::path machine = fs::weakly_canonical(fs::absolute(machineDirectory, error), error);
    // A view inside the machine would change the machine.
    if (std::mismatch(machine.begin(), machine.end(), base.begin(), base.end()).first == machine.end())
        return machine.parent_path();
    return base;
}

void RemoveTree(const fs::path& path) {
    Place top;
    mode_t mode = 0;
    if (!PlaceOf(AT_FDCWD, path.c_str(), top, mode)) return;
    if (!S_ISDIR(mode)) {
        ::unlink(path.c_str());
        return;
    }
    const int directory = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return;
    RemoveContents(directory, top);
    ::close(directory);
    ::rmdir(path.c_str());
}

void RemoveViewFromOutside(const fs::path& view) {
    // The mount points are the fifth field of mountinfo; those beneath the view go, deepest first.
    std::vector<std::string> beneath;
    if (std::FILE* mounts = std::fopen("/proc/self/mountinfo", "re")) {
        char line[4096];
        const std::string prefix = view.string() + "/";
        while (std::fgets(line, sizeof line, mounts) != nullptr) {
            char point[4096];
            if (std::sscanf(line, "%*s %*s %*s %*s %4095s", point) == 1 && std::string(point).starts_with(prefix))
                beneath.emplace_back(point);
        }
        std::fclose(mounts);
    }
    // Descending order puts a path before its own prefix, so "/v/lower/a" is unmounted before
    // "/v/lower".
    std::sort(beneath.rbegin(), beneath.rend());
    for (const std::string& point : beneath) ::umount2(point.c_str(), MNT_DETACH);
    RemoveTree(view);
}

}  // namespace platform::dryrun
