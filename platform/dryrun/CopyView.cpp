/*
 * Copies a machine's directory tree into a view directory and later finds the original behind a
 * copied file. The constructor walks the tree once, recreating directories, regular files and
 * links, and notes the inode number of each file it makes. Below relies on those numbers: it maps
 * an open directory of the view back to its place in the machine, and answers only for names that
 * still carry a noted inode. A pending end signal stops the walk early, which leaves the copy
 * marked as not complete.
 */
#include "platform/dryrun/CopyView.h"

#include "platform/dryrun/HostTree.h"
#include "platform/dryrun/ViewError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

namespace platform::dryrun {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
    throw ViewError("dry run: cannot " + what + " \"" + path.string() + "\": " + std::strerror(errno));
}

// Whether a signal that ends the run waits (the dry run holds them while it builds its view).
bool EndRequested() {
    sigset_t pending;
    // Only blocked signals stay pending, so the caller must have blocked these three. Looking does
    // not consume them: they are still delivered once unblocked.
    if (::sigpending(&pending) != 0) return false;
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// The kernel copies directly where it can. Null offsets make it move both files' own positions, so
// the read and write loop below carries on exactly where it stopped.
bool CopyBytes(int in, int out) {
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // These errors mean that the kernel cannot copy between this pair of files, not that the
        // data is bad; any other error ends the copy.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        // write may take only part of the buffer, so the rest is offered again from done.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            done += written;
        }
    }
}

// The copy keeps each entry's mode and times.
void Finish(int fd, const struct stat& status) {
    // Runs after the data is written, since writing would set a new modification time.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::fchmod(fd, status.st_mode & 07777);
    ::futimens(fd, times);
}

// To be called once the directory is filled: each new entry changes its modification time, and a
// read-only mode set earlier would keep entries from being created.
void Finish(const fs::path& directory, const struct stat& status) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::chmod(directory.c_str(), status.st_mode & 07777);
    ::utimensat(AT_FDCWD, directory.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

class TreeCopy {
public:
    TreeCopy(const fs::path& machine, const fs::path& view, dev_t device, std::unordered_set<ino_t>& copies)
        : machine_(machine.string()), view_(view.string()), device_(device), copies_(copies) {}

    // Returns false once a signal asked the run to end.
    bool Directory(int from, const fs::path& to, bool top) {
        for (const std::string& name : NamesIn(from)) {
            // The journal's kept contents are no part of what a run sees; the view's run
            // starts a journal of its own.
            if (top && name == "journal") continue;
            // The counter runs across all subdirectories, so the signal check comes at the 64th,
            // 128th and so on entry of the whole tree, not of each directory.
            if (++entries_ % 64 == 0 && EndRequested()) return false;
            struct stat status {};
            if (::fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) Fail("read", to / name);
            const fs::path target = to / name;
            // Sockets, pipes and devices match none of the branches and are left out of the copy.
            if (S_ISDIR(status.st_mode)) {
                // Another file system mounted inside the machine stays out of the copy.
                if (status.st_dev != device_) continue;
                // The owner needs full access while the contents go in; Finish puts the real mode
                // in place afterwards.
                if (::mkdir(target.c_str(), 0700) != 0) Fail("create", target);
                const int child = OpenQuietly(from, name, O_RDONLY | O_DIRECTORY);
                if (child < 0) Fail("read", target);
                const bool done = Directory(child, target, false);
                ::close(child);
                Finish(target, status);
                if (!done) return false;
            } else if (S_ISREG(status.st_mode)) {
                File(from, name, target, status);
            } else if (S_ISLNK(status.st_mode)) {
                Link(from, name, target);
            }
        }
        return true;
    }

private:
    void File(int from, const std::string& name, const fs::path& target, const struct stat& status) {
        const int in = OpenQuietly(from, name, O_RDONLY);
        if (in < 0) Fail("read", target);
        // O_EXCL refuses a name that already exists, a link included, so the copy never writes
        // through something already there.
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool copied = out >= 0 && CopyBytes(in, out);
        ::close(in);
        if (out >= 0) {
            Finish(out, status);
            // The number comes from the open descriptor, so it is that of the file just made. Only
            // regular files are noted, which is why Below returns false for directories and links.
            struct stat made {};
            if (::fstat(out, &made) == 0) copies_.insert(made.st_ino);
            ::close(out);
        }
        if (!copied) Fail("copy", target);
    }

    // A link into the machine points into the view instead; others, such as a drive
    // outside the machine, stay as they are.
    void Link(int from, const std::string& name, const fs::path& target) {
        char buffer[PATH_MAX];
        // readlinkat adds no terminating NUL, so the text is built from the returned length.
        const ssize_t length = ::readlinkat(from, name.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) Fail("read", target);
        std::string text(buffer, static_cast<std::size_t>(length));
        // The "/" keeps neighbours apart: for machine /m/a, a link to /m/a/x leads into the view,
        // while /m/ab stays. Relative links are not changed either.
        if (text == machine_ || text.starts_with(machine_ + "/")) text = view_ + text.substr(machine_.size());
        if (::symlink(text.c_str(), target.c_str()) != 0) Fail("create", target);
    }

    std::string machine_;
    std::string view_;
    dev_t device_;
    std::unordered_set<ino_t>& copies_;
    std::size_t entries_ = 0;
};

}  // namespace

CopyView::CopyView(const fs::path& view, const fs::path& machine) : machine_(machine), directory_(view / "machine") {
    const int top = OpenQuietly(AT_FDCWD, machine.string(), O_RDONLY | O_DIRECTORY);
    struct stat status {};
    if (top < 0 || ::fstat(top, &status) != 0) Fail("read", machine);
    // mkdir makes a single level, so view has to exist already and must not yet hold a "machine"
    // entry.
    if (::mkdir(directory_.c_str(), 0700) != 0) {
        ::close(top);
        Fail("create", directory_);
    }
    try {
        // False here means that a signal cut the walk short; what was copied up to then stays on
        // disk.
        complete_ = TreeCopy(machine, directory_, status.st_dev, copies_).Directory(top, directory_, true);
    } catch (...) {
        ::close(top);
        throw;
    }
    ::close(top);
    Finish(directory_, status);
}

// Fills below with the status of the machine's file that the named view entry was copied from. The
// result is to be used only on true, since below may also have been written when the original is
// no regular file.
bool CopyView::Below(int directory, const std::string& name, struct stat& below) const {
    char buffer[PATH_MAX];
    // The kernel shows an open descriptor's current path as a link here, so a directory is found
    // even when the caller holds nothing but its descriptor.
    const std::string link = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0) return false;
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::string view = directory_.string();
    // The "/" keeps out a directory whose name merely begins like the view's.
    if (path != view && !path.starts_with(view + "/")) return false;
    struct stat entry {};
    if (::fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !copies_.contains(entry.st_ino))
        return false;
    // With the view at /v/machine, directory /v/machine/C/games and name A.SAV give C/games/A.SAV
    // below the machine. relative_path drops the leading "/", because appending an absolute path
    // would replace machine_ altogether.
    const fs::path original = machine_ / fs::path(path.substr(view.size())).relative_path() / name;
    return ::lstat(original.c_str(), &below) == 0 && S_ISREG(below.st_mode);
}

}  // namespace platform::dryrun
