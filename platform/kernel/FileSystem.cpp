// File management by Windows path on the machine's drives.
#include "platform/kernel/FileSystem.h"

#include "platform/kernel/AccessDenial.h"
#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileUse.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/ShortName.h"
#include "platform/kernel/WriteSync.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

// Everything that is not a directory gets the archive bit, opaque links included. The other bits
// are added on top: a file ".profile" with mode 0444 comes out as archive, read-only and hidden
// together.
std::uint32_t AttributesOf(EntryKind kind, const struct stat& status, std::string_view name, bool isLink) {
    std::uint32_t attributes = kind == EntryKind::Directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // The owner's write bit alone decides, the same bit SetFileAttributes sets and clears; write
    // permission of group or others does not count.
    if ((status.st_mode & S_IWUSR) == 0 && kind != EntryKind::OpaqueLink) attributes |= FILE_ATTRIBUTE_READONLY;
    // "." and ".." start with a dot too, but they stand for directories themselves and must not
    // turn hidden.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

std::uint32_t AttributesOf(const ResolvedPath& resolved) {
    // A path with no names, such as a root, passes an empty name: back() on an empty list would be
    // undefined, and an empty name is not taken as hidden.
    const std::string_view name = resolved.names.empty() ? std::string_view() : std::string_view(resolved.names.back());
    return AttributesOf(resolved.kind, resolved.status, name, resolved.isLink);
}

namespace {

[[nodiscard]] WinError Errno() { return WinErrorFromErrno(errno); }

// Copies a file to a new name that must not exist, keeping its mode and times; what was
// written is removed again when the copy fails.
[[nodiscard]] WinError CopyFileAcross(const ResolvedPath& from, int toDirectory, const std::string& toName) {
    auto in = File::OpenAt(from.DirectoryFd(), from.name, O_RDONLY);
    if (!in) return in.Error();
    // O_EXCL lets the creation fail when the name is already there, so past this point the file is
    // known to be made here and may be removed on failure. The mask leaves out the set-id and
    // sticky bits.
    auto out = File::OpenAt(toDirectory, toName, O_WRONLY | O_CREAT | O_EXCL, from.status.st_mode & 0777);
    if (!out) return out.Error();
    WinError error = in->CopyWholeTo(*out, static_cast<std::uint64_t>(from.status.st_size));
    if (error == ERROR_SUCCESS) {
        // The times are set after the content is written, since each write would move the
        // modification time again.
        const struct timespec times[2] = {from.status.st_atim, from.status.st_mtim};
        (void)::utimensat(toDirectory, toName.c_str(), times, AT_SYMLINK_NOFOLLOW);  // times lose no data
        error = out->CloseChecked();
    }
    // A half-written copy must not stay under the new name, where it would pass for the whole
    // file.
    if (error != ERROR_SUCCESS) ::unlinkat(toDirectory, toName.c_str(), 0);
    return error;
}

// chmod through a handle of the entry itself, so that a link swapped in since the look is
// never followed.
[[nodiscard]] WinError ChangeMode(const ResolvedPath& resolved, mode_t mode) {
    // O_PATH needs no read permission on the file, and together with O_NOFOLLOW it opens a link
    // itself instead of failing, so the type can be tested below.
    const int fd = ::openat(resolved.TargetDirectoryFd(), resolved.targetName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Errno();
    const UniqueFd entry(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return Errno();
    if (S_ISLNK(status.st_mode)) return ERROR_ACCESS_DENIED;
    // fchmod refuses a descriptor opened with O_PATH. The /proc link leads to the very inode held
    // open, whatever the name means by now.
    const std::string procLink = "/proc/self/fd/" + std::to_string(fd);
    if (::chmod(procLink.c_str(), mode) != 0) return Errno();
    return ERROR_SUCCESS;
}

}  // namespace

Result<std::uint32_t> GetFileAttributes(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return Result<std::uint32_t>::Failure(resolved.Error());
    return AttributesOf(*resolved);
}

// The read-only attribute is the one that reaches the host, as write permission; the others are
// accepted without effect. Setting it takes 0664 to 0444, and clearing it then gives 0644, because
// the write bits of group and others are not brought back.
WinError SetFileAttributes(const std::string& windowsPath, std::uint32_t attributes) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return resolved.Error();
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    if (resolved->kind == EntryKind::OpaqueLink) return ERROR_ACCESS_DENIED;
    mode_t mode = resolved->status.st_mode & 07777;
    if (resolved->kind == EntryKind::Directory) {
        // A read-only directory still takes new entries on Windows; only clearing the
        // attribute is carried out, so that a host directory without write permission opens up.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 || (mode & S_IWUSR) != 0) return ERROR_SUCCESS;
        mode |= S_IWUSR;
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    // With nothing to change, the call ends before the journal hears of it and before a shared
    // inode is split.
    if (mode == (resolved->status.st_mode & 07777)) return ERROR_SUCCESS;
    NoteChange(*resolved);
    // A file whose inode other names share (the journal's copy, a dry run's view of the
    // machine) gets an inode of its own first: the mode belongs to the inode.
    if (resolved->kind == EntryKind::File && !resolved->isLink && (resolved->status.st_mode & S_IWUSR) != 0) {
        // The link count is read again here because the status in resolved was taken before
        // NoteChange, which may itself have added a name to the inode.
        struct stat now {};
        if (::fstatat(resolved->DirectoryFd(), resolved->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_nlink > 1) {
            resolved->status = now;
            // Opening for writing is what gives the name its own inode. The handle is not used
            // further: ChangeMode opens the entry by name again and so reaches the new inode.
            auto unshared = File::Open(*resolved, GENERIC_WRITE, OPEN_EXISTING);
            if (!unshared) return unshared.Error();
        }
    }
    return ChangeMode(*resolved, mode);
}

WinError DeleteFile(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return resolved.Error();
    return DeleteFile(*resolved);
}

// Works on the entry as it was resolved before. The order of the tests decides the error: a
// directory on a write-protected drive gives ERROR_WRITE_PROTECT, not ERROR_ACCESS_DENIED.
WinError DeleteFile(const ResolvedPath& entry) {
    if (!entry.Exists()) return ERROR_FILE_NOT_FOUND;
    if (entry.writeProtected) return ERROR_WRITE_PROTECT;
    if (entry.kind == EntryKind::Directory) return ERROR_ACCESS_DENIED;
    if (!entry.isLink) {
        // On the host, unlinking depends on the directory's permissions and not on the file's, so
        // the read-only rule has to be enforced here.
        if ((entry.status.st_mode & S_IWUSR) == 0) return ERROR_ACCESS_DENIED;
        // The host would unlink an open file without complaint, so a file in use has to be found
        // before the call.
        if (S_ISREG(entry.status.st_mode) && HostFileInUse(entry.DirectoryFd(), entry.name, entry.status))
            return ERROR_SHARING_VIOLATION;
    }
    // A link, inside the drives or out of them, goes itself; its target stays.
    NoteChange(entry);
    if (::unlinkat(entry.DirectoryFd(), entry.name.c_str(), 0) != 0)
        return WinErrorAt(errno, entry.DirectoryFd(), entry.name);
    // The name index hears of the removal after it has succeeded; on a failure the name is still
    // there.
    NoteNameRemoved(entry.DirectoryFd(), entry.name);
    return ERROR_SUCCESS;
}

WinError CreateDirectory(const std::string& windowsPath) {
    auto resolved = ResolvePath(windowsPath);
    if (!resolved) return resolved.Error();
    // This test comes before the one for write protection, so an existing directory on a protected
    // drive reports ERROR_ALREADY_EXISTS. ResolveMakingDirectories relies on that to walk through
    // it.
    if (resolved->Exists()) return ERROR_ALREADY_EXISTS;
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    NoteChange(*resolved);
    // EEXIST means that the name appeared after the look above; the caller gets the same answer as
    // if it had been there before.
    if (::mkdirat(resolved->DirectoryFd(), resolved->name.c_str(), 0777) != 0)
        return errno == EEXIST ? ERROR_ALREADY_EXISTS : WinErrorAt(errno, resolved->DirectoryFd(), resolved->name);
    NoteNameAdded(resolved->DirectoryFd(), resolved->name);
    return ERROR_SUCCESS;
}

// Resolves a path and makes its missing parents, but not the last component: for C:\A\B\F.TXT it
// makes C:\A and C:\A\B. Directories already made stay when a later step fails.
Result<ResolvedPath> ResolveMakingDirectories(const std::string& windowsPath) {
    using R = Result<ResolvedPath>;
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return R::Failure(parts.Error());
    auto resolved = ResolveParts(*parts);
    // A missing directory on the way is the one failure that making directories can cure; success
    // and other errors go back unchanged.
    if (resolved || resolved.Error() != ERROR_PATH_NOT_FOUND) return resolved;
    WindowsPathParts directory{parts->drive, {}};
    // Written as i + 1 < size() because size() - 1 would wrap around for a path without
    // components.
    for (std::size_t i = 0; i + 1 < parts->components.size(); ++i) {
        directory.components.push_back(parts->components[i]);
        const WinError error = CreateDirectory(directory.ToString());
        if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return R::Failure(error);
    }
    // The first result was a failure, so the path is resolved anew now that its parents are there.
    return ResolveParts(*parts);
}

WinError RemoveDirectory(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return resolved.Error();
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    if (resolved->IsRoot()) return ERROR_ACCESS_DENIED;
    if (resolved->kind != EntryKind::Directory) return ERROR_DIRECTORY;
    NoteChange(*resolved);
    // To the host, a link to a directory is no directory, and AT_REMOVEDIR would fail on it. A
    // plain unlink takes the link away and leaves the target.
    const int flags = resolved->isLink ? 0 : AT_REMOVEDIR;
    if (::unlinkat(resolved->DirectoryFd(), resolved->name.c_str(), flags) != 0)
        return errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                                                     : WinErrorAt(errno, resolved->DirectoryFd(), resolved->name);
    NoteNameRemoved(resolved->DirectoryFd(), resolved->name);
    return ERROR_SUCCESS;
}

// Tries a rename first and falls back to copying a file when the host reports two file systems. An
// existing target is refused, except where both paths mean the same entry and the case of its name
// changes.
WinError MoveFile(const std::string& existingPath, const std::string& newPath) {
    auto source = ResolveExisting(existingPath);
    if (!source) return source.Error();
    auto target = ResolvePath(newPath);
    if (!target) return target.Error();
    if (source->writeProtected || target->writeProtected) return ERROR_WRITE_PROTECT;
    if (source->IsRoot()) return ERROR_ACCESS_DENIED;

    std::string destination = target->name;
    fs::path destinationHost = target->host;
    if (target->Exists()) {
        // The same entry under a name that differs in case only: a change of case.
        const bool sameEntry = target->host == source->host;
        if (!sameEntry || target->IsRoot()) return ERROR_ALREADY_EXISTS;
        // With README.TXT on the disk and Readme.txt as the new path, both resolve to one host
        // file. The spelling of the new path becomes the destination, and an identical spelling
        // leaves nothing to do.
        const std::string written = HostNameOf(target->parts.components.back());
        if (written == source->name) return ERROR_SUCCESS;
        destination = written;
        destinationHost = target->host.parent_path() / written;
    }
    const int from = source->DirectoryFd();
    const int to = target->DirectoryFd();

    const bool sameDrive = source->parts.drive == target->parts.drive;
    // Tested on the drive letters, so the move is refused even where both drives lie on one host
    // file system and a rename would work.
    if (!sameDrive && source->kind == EntryKind::Directory) return ERROR_NOT_SAME_DEVICE;
    // A real directory takes all its contents along, so the journal is told of a tree; a link to a
    // directory is a single entry.
    if (source->kind == EntryKind::Directory && !source->isLink) {
        NoteTreeMove(*source, to, destination, destinationHost);
    } else {
        NoteChange(*source);
        NoteChange(to, destination, destinationHost);
    }
    int error = 0;
    // RENAME_NOREPLACE makes the kernel itself refuse, with EEXIST, a target that appeared after
    // the existence test.
    if (::renameat2(from, source->name.c_str(), to, destination.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // File systems without RENAME_NOREPLACE: the existence test above has to do.
        if ((error == EINVAL || error == ENOSYS) &&
            ::renameat(from, source->name.c_str(), to, destination.c_str()) == 0)
            error = 0;
        else if (error == EINVAL || error == ENOSYS)
            error = errno;
    }
    if (error == 0) {
        NoteNameRemoved(from, source->name);
        NoteNameAdded(to, destination);
        return ERROR_SUCCESS;
    }
    if (error == EEXIST) return ERROR_ALREADY_EXISTS;
    if (error != EXDEV) return WinErrorFromErrno(error);
    // One drive may span several host file systems, so a directory can get here despite the drive
    // test above. Only files are copied.
    if (source->kind != EntryKind::File)
        return source->kind == EntryKind::Directory ? ERROR_NOT_SAME_DEVICE : ERROR_ACCESS_DENIED;

    // Across host file systems a file is copied, then the original deleted.
    if (WinError copyError = CopyFileAcross(*source, to, destination)) return copyError;
    NoteNameAdded(to, destination);
    NoteWrite(to);
    // The original goes last, after the copy was closed without error, so a failed copy leaves it
    // whole.
    if (::unlinkat(from, source->name.c_str(), 0) != 0) return Errno();
    NoteNameRemoved(from, source->name);
    return ERROR_SUCCESS;
}

// Unlike MoveFile, this replaces an existing target. It tests neither write protection nor kind
// nor use. Both entries are noted before the rename, while the old target can still be recorded.
WinError RenameOver(const ResolvedPath& from, const ResolvedPath& to) {
    NoteChange(from);
    NoteChange(to);
    if (::renameat(from.DirectoryFd(), from.name.c_str(), to.DirectoryFd(), to.name.c_str()) != 0)
        return WinErrorAt(errno, to.DirectoryFd(), to.name);
    NoteNameRemoved(from.DirectoryFd(), from.name);
    NoteNameAdded(to.DirectoryFd(), to.name);
    NoteWrite(to.DirectoryFd());
    return ERROR_SUCCESS;
}

Result<FileStatus> Stat(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return Result<FileStatus>::Failure(resolved.Error());
    FileStatus status;
    status.directory = resolved->kind == EntryKind::Directory;
    // The host gives directories a size of their own, often 4096; here they count as 0.
    status.size = status.directory ? 0 : static_cast<std::uint64_t>(resolved->status.st_size);
    status.lastWrite = FileTimeFromUnix(resolved->status.st_mtim.tv_sec, resolved->status.st_mtim.tv_nsec);
    return status;
}

std::string GetCurrentDirectory() {
    if (!Machine::HasCurrent()) return "C:\\";
    const Machine& machine = Machine::Current();
    return machine.DriveCurrentDirectory(machine.CurrentDrive());
}

WinError SetCurrentDirectory(const std::string& windowsPath) {
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return parts.Error();
    auto resolved = ResolveParts(*parts);
    if (!resolved) return resolved.Error();
    if (!resolved->Exists()) return ERROR_FILE_NOT_FOUND;
    if (resolved->kind != EntryKind::Directory) return ERROR_DIRECTORY;
    // Reached after all tests, so a failed call leaves the current directory as it was. The parsed
    // form of the path is stored, not the text passed in.
    Machine::Current().SetDriveCurrentDirectory(parts->drive, parts->ToString(), true);
    return ERROR_SUCCESS;
}

// Drive 0 is the current one and 1 to 26 are A to Z: 3 gives 'A' + 3 - 1, which is C.
Result<std::string> GetDriveCurrentDirectory(int drive) {
    using R = Result<std::string>;
    if (drive < 0 || drive > 26 || !Machine::HasCurrent()) return R::Failure(ERROR_INVALID_DRIVE);
    const Machine& machine = Machine::Current();
    char letter = drive == 0 ? machine.CurrentDrive() : static_cast<char>('A' + drive - 1);
    auto root = machine.DriveRoot(letter);
    // A drive that is merely not ready still answers with its current directory; other failures to
    // find its root count as an invalid drive.
    if (!root && root.Error() != ERROR_NOT_READY) return R::Failure(ERROR_INVALID_DRIVE);
    return machine.DriveCurrentDirectory(letter);
}

// Goes through the path component by component. Those that are valid short names stay as written;
// the rest are looked up in their parent directory, so the whole path has to exist.
Result<std::string> GetShortPathName(const std::string& windowsPath) {
    using R = Result<std::string>;
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return R::Failure(parts.Error());
    auto resolved = ResolveParts(*parts);
    if (!resolved) return R::Failure(resolved.Error());
    if (!resolved->Exists()) return R::Failure(ERROR_FILE_NOT_FOUND);

    // The drive letter keeps the case it was written in.
    char letter = windowsPath.size() >= 2 && windowsPath[1] == ':' ? windowsPath[0] : parts->drive;
    std::string result(1, letter);
    result += ":\\";
    WindowsPathParts directory{parts->drive, {}};
    for (std::size_t i = 0; i < parts->components.size(); ++i) {
        const std::string& written = parts->components[i];
        std::string shortName = written;
        if (!IsValidShortName(written)) {
            // At this point directory holds the components before this one, thus the parent,
            // because the current one is appended at the end of the loop.
            auto held = ResolveParts(directory);
            if (!held) return R::Failure(held.Error());
            auto opened = OpenResolvedDirectory(*held, O_PATH);
            if (!opened) return R::Failure(opened.Error());
            // The host names run parallel to the components. The alias is sought for the name on
            // the disk, which may differ from the written one.
            const std::string& hostName = resolved->names[i];
            auto alias = ShortNameOf(opened->Get(), hostName, StoredShortNamesIn(parts->drive, held->names));
            if (!alias) return R::Failure(alias.Error());
            // An empty alias is no error: the entry has no short name, and its long name is used
            // instead.
            shortName = alias->empty() ? WindowsNameOf(hostName) : *alias;
        }
        if (i > 0) result += '\\';
        result += shortName;
        directory.components.push_back(written);
    }
    // A separator at the end of the path is kept. A root has no components and already ends in
    // one, so it must not get a second.
    if (!parts->components.empty() && IsPathSeparator(windowsPath.back())) result += '\\';
    return result;
}

}  // namespace platform::kernel
