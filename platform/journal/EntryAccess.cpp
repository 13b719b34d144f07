/*
 * Looks up journaled entries and puts them back through directory handles instead of full paths. A
 * lookup opens the parent directory beneath its drive's root and yields that handle, the last name
 * and the present state; the operations then act on this handle and name, so they do not walk the
 * path again. Drive roots are opened once and kept for the life of the object. Failures to put
 * back or remove a tree come back as a text, with an empty optional for success, while an
 * unexpected error during lookup throws.
 */
#include "platform/journal/EntryAccess.h"

#include "platform/journal/HostFiles.h"
#include "platform/journal/JournalError.h"
#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/DriveRoots.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/TreeRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called before any other system call can overwrite it.
std::string Errno(const std::string& what, const std::string& host) {
    return "cannot " + what + " \"" + host + "\": " + std::strerror(errno);
}

// Removes what stands at the entry now: a directory only when it is empty.
std::optional<std::string> Clear(const EntryAt& at, const std::string& host) {
    if (at.state.kind == EntryKind::Absent) return std::nullopt;
    // unlinkat removes a directory only with this flag, and then only an empty one, so content
    // still inside makes the call fail instead of being lost.
    const int flags = at.state.kind == EntryKind::Directory ? AT_REMOVEDIR : 0;
    if (::unlinkat(at.directory->Get(), at.name.c_str(), flags) != 0)
        return Errno(flags != 0 ? "remove the directory" : "delete", host);
    return std::nullopt;
}

std::optional<std::string> MakeDirectory(const EntryAt& at, const EntryState& before, const std::string& host) {
    const int parent = at.directory->Get();
    // A directory already there is kept with its entries and only gets its mode back; a file or
    // link in its place is removed first.
    if (at.state.kind != EntryKind::Directory) {
        if (auto error = Clear(at, host)) return error;
        // The directory starts out closed to others, yet readable for its owner, which the open
        // below needs whatever the recorded mode is.
        if (::mkdirat(parent, at.name.c_str(), 0700) != 0) return Errno("create the directory", host);
    }
    // The mode goes on through a handle of the directory itself, never through a name that
    // could have become a link meanwhile.
    const kernel::UniqueFd directory(
        ::openat(parent, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.Valid() || ::fchmod(directory.Get(), static_cast<mode_t>(before.mode)) != 0)
        return Errno("set the mode of", host);
    return std::nullopt;
}

// The old entry is made beside and renamed over the name: readers see old or new.
std::optional<std::string> PutFileBack(const EntryAt& at, const EntryRecord& entry, int area) {
    const int parent = at.directory->Get();
    const EntryState& before = entry.before;
    const std::string temporary = TemporaryNameFor(at.name);
    // Restore calls this only for files and links, so the other branch always makes a link.
    if (before.kind == EntryKind::File) {
        if (!LinkOrCopyBetween(area, entry.saved, parent, temporary))
            return Errno("put back the old content of", entry.host);
        if (::fchmodat(parent, temporary.c_str(), static_cast<mode_t>(before.mode), AT_SYMLINK_NOFOLLOW) != 0 ||
            !SetTimesAt(parent, temporary, before.accessed, before.modified)) {
            // The message is built before the temporary is removed, since that unlink may change
            // errno. The same order is kept at the other failures below.
            const std::string error = Errno("set the mode and times of", entry.host);
            ::unlinkat(parent, temporary.c_str(), 0);
            return error;
        }
    } else if (::symlinkat(before.linkTarget.c_str(), parent, temporary.c_str()) != 0) {
        return Errno("put back the link", entry.host);
    }
    // A file or link cannot be renamed over a directory, so the directory has to go first. This
    // happens only once the replacement is ready; if the directory still holds entries, the
    // temporary is dropped and the directory stays as it was.
    if (at.state.kind == EntryKind::Directory && ::unlinkat(parent, at.name.c_str(), AT_REMOVEDIR) != 0) {
        const std::string error = Errno("remove the directory", entry.host);
        ::unlinkat(parent, temporary.c_str(), 0);
        return error;
    }
    const bool renamed = ::renameat(parent, temporary.c_str(), parent, at.name.c_str()) == 0;
    const std::string error = renamed ? std::string() : Errno("put back", entry.host);
    // A rename between two names of one inode does nothing and leaves the temporary.
    ::unlinkat(parent, temporary.c_str(), 0);
    if (!renamed) return error;
    return std::nullopt;
}

}  // namespace

EntryAccess::EntryAccess(const fs::path& machineDirectory) {
    // O_PATH gives a handle that serves only as a starting point for the calls relative to it; the
    // directory's entries cannot be listed through it.
    const int fd = ::open(machineDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw JournalError("cannot open the machine \"" + machineDirectory.string() + "\": " + std::strerror(errno));
    machine_ = kernel::ShareFd(fd);
}

kernel::SharedFd EntryAccess::Root(char drive) {
    // Drive 0 stands for the machine directory itself, which has been open since construction.
    if (drive == 0) return machine_;
    const auto kept = roots_.find(drive);
    if (kept != roots_.end()) return kept->second;
    const auto root = kernel::OpenDriveRoot(drive);
    kernel::SharedFd handle = root ? root->handle : nullptr;
    // A drive without a root is kept as null, so it is not looked up again and counts as missing
    // for as long as this object lives.
    roots_[drive] = handle;
    return handle;
}

EntryAt EntryAccess::Find(const Place& place) {
    EntryAt at;
    const kernel::SharedFd root = Root(place.drive);
    if (!root) {
        at.reach = EntryAt::Reach::NoDrive;
        return at;
    }
    // A place without names is the root itself, addressed as "." relative to its own handle.
    if (place.names.empty()) {
        at.reach = EntryAt::Reach::Found;
        at.directory = root;
        at.name = ".";
        at.state = StateOfAt(root->Get(), ".");
        return at;
    }
    std::string parent;
    // Joins all names but the last: a, b, c gives the parent "a/b" and leaves c as the entry's
    // name. A single name leaves the parent empty, and the root's handle is used directly.
    for (std::size_t i = 0; i + 1 < place.names.size(); ++i) parent += (i > 0 ? "/" : "") + place.names[i];
    if (parent.empty()) {
        at.directory = root;
    } else {
        const int fd = kernel::OpenBeneath(root->Get(), parent, O_PATH | O_DIRECTORY);
        if (fd < 0) {
            // These two errors mean that the way meets a link or would leave the root. A missing
            // or non-directory component keeps the default reach, NoDirectory; anything else, such
            // as denied access, throws, so that it is not mistaken for an absent entry.
            if (errno == ELOOP || errno == EXDEV) {
                at.reach = EntryAt::Reach::LinkOnTheWay;
            } else if (errno != ENOENT && errno != ENOTDIR) {
                throw JournalError("cannot look at " + place.Text() + ": " + std::strerror(errno));
            }
            return at;
        }
        at.directory = kernel::ShareFd(fd);
    }
    // Found speaks of the parent directory only; the state may still be Absent.
    at.reach = EntryAt::Reach::Found;
    at.name = place.names.back();
    at.state = StateOfAt(at.directory->Get(), at.name);
    return at;
}

// Any failure to open, examine or read either file counts as not holding the content.
bool EntryAccess::HoldsSavedContent(const EntryAt& at, int area, const std::string& saved) {
    if (at.reach != EntryAt::Reach::Found || at.state.kind != EntryKind::File) return false;
    const kernel::UniqueFd now(::openat(at.directory->Get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const kernel::UniqueFd old(::openat(area, saved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat nowStatus {};
    struct stat oldStatus {};
    if (!now.Valid() || !old.Valid() || ::fstat(now.Get(), &nowStatus) != 0 || ::fstat(old.Get(), &oldStatus) != 0)
        return false;
    // Content put back as a hard link shares its inode with the saved file, so there is nothing to
    // compare.
    if (nowStatus.st_dev == oldStatus.st_dev && nowStatus.st_ino == oldStatus.st_ino) return true;
    if (nowStatus.st_size != oldStatus.st_size) return false;
    char a[64 * 1024];
    char b[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(now.Get(), a, sizeof a);
        if (got < 0) return false;
        if (got == 0) return true;
        // A read may return fewer bytes than asked, so the saved file is read until it matches the
        // block just taken from the present one. If it ends early, the contents differ.
        for (ssize_t done = 0; done < got;) {
            const ssize_t more = ::read(old.Get(), b + done, static_cast<std::size_t>(got - done));
            if (more <= 0) return false;
            done += more;
        }
        if (std::memcmp(a, b, static_cast<std::size_t>(got)) != 0) return false;
    }
}

std::vector<std::string> EntryAccess::NamesIn(const EntryAt& at) {
    std::vector<std::string> names;
    const kernel::UniqueFd directory(
        ::openat(at.directory->Get(), at.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A directory that cannot be opened or listed gives an empty list, just as an empty one does.
    if (!directory.Valid()) return names;
    const kernel::DirectoryListing listing = kernel::ListDirectoryAt(directory.Get());
    if (!listing) return names;
    while (dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

// The order of calls matters. Entries made below a new directory must be cleared before the
// directory itself, which is removed only when empty; a directory that was deleted must be back
// before its entries, or they end in NoDirectory.
std::optional<std::string> EntryAccess::Restore(const EntryRecord& entry, const Place& place, int area) {
    const EntryAt at = Find(place);
    switch (at.reach) {
    case EntryAt::Reach::Found: break;
    case EntryAt::Reach::NoDirectory:
        // With its directory gone the entry is absent already, which is the state asked for.
        if (entry.before.kind == EntryKind::Absent) return std::nullopt;
        return "cannot put back \"" + entry.host + "\": its directory is missing";
    case EntryAt::Reach::LinkOnTheWay:
        return "cannot put back \"" + entry.host + "\": a symbolic link stands on its way";
    case EntryAt::Reach::NoDrive: return "cannot put back \"" + entry.host + "\": its drive has no directory";
    }
    switch (entry.before.kind) {
    case EntryKind::Absent: return Clear(at, entry.host);
    case EntryKind::Directory: return MakeDirectory(at, entry.before, entry.host);
    case EntryKind::File:
    case EntryKind::Link: return PutFileBack(at, entry, area);
    }
    return std::nullopt;
}

// Kept apart from Restore because adding or removing an entry changes the times of its directory;
// they last only if set after the entries inside are done.
bool EntryAccess::SetDirectoryTimes(const Place& place, std::int64_t accessed, std::int64_t modified) {
    const EntryAt at = Find(place);
    if (at.reach != EntryAt::Reach::Found || at.state.kind != EntryKind::Directory) return false;
    return SetTimesAt(at.directory->Get(), at.name, accessed, modified);
}

std::optional<std::string> EntryAccess::RemoveTree(const Place& place) {
    const EntryAt at = Find(place);
    // An entry that is absent or cannot be reached counts as success, so a repeated call does no
    // harm.
    if (at.reach != EntryAt::Reach::Found || at.state.kind == EntryKind::Absent) return std::nullopt;
    if (at.state.kind != EntryKind::Directory) return Clear(at, place.Text());
    if (!kernel::RemoveTreeAt(at.directory->Get(), at.name)) return Errno("remove", place.Text());
    return std::nullopt;
}

bool EntryAccess::RemoveFile(const Place& place) {
    const EntryAt at = Find(place);
    // Directories and absent entries give false. A link is removed itself, as unlinkat does not
    // follow it to its target.
    if (at.reach != EntryAt::Reach::Found || (at.state.kind != EntryKind::File && at.state.kind != EntryKind::Link))
        return false;
    return ::unlinkat(at.directory->Get(), at.name.c_str(), 0) == 0;
}

}  // namespace platform::journal
