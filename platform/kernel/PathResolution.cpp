// Resolution of Windows paths of the machine to host paths.
#include "platform/kernel/PathResolution.h"

#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/DriveRoots.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/LinkWalk.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/WindowsName.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

// Turns the text of a Windows path into held directory handles plus a host name, so that callers
// can act on the entry without walking to it again. ResolvePath parses the text, then ResolveParts
// opens the drive's root and tries a shortcut: the directories above the last component in one
// call, then a single lookup there. Where that does not fit, as with a link or a name spelled in
// another case, Walk takes the components one at a time. DirectoryOf and ResolveIn reuse a
// directory that is already held. The current drive, the current directories and the stored short
// names come from the current Machine.
bool NameLess(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned makes bytes above 127 sort after ASCII, whether or not the
        // compiler's char is signed.
        auto ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
        auto cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    // A name that matches the start of the other comes first: "AB" before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    // The host may hold two names that differ in case only. Comparing the bytes gives them a fixed
    // order, "README" before "readme", instead of leaving them equivalent to a sort.
    return a < b;
}

std::string WindowsPathParts::ToString() const {
    std::string text(1, drive);
    text += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '\\';
        text += components[i];
    }
    return text;
}

// The base serves as a stack: names are pushed, ".." pops. With base {x, y}, the text "a\..\..\b"
// pushes a, pops a, pops y and pushes b, which leaves {x, b}.
std::vector<std::string> SplitLexically(std::string_view text, std::vector<std::string> base) {
    std::size_t position = 0;
    // Equality is allowed so that a text ending in a separator takes one more round, with an empty
    // name that is dropped below. The position then becomes size + 1 and the loop ends.
    while (position <= text.size()) {
        std::size_t end = position;
        while (end < text.size() && !IsPathSeparator(text[end])) ++end;
        std::string name(text.substr(position, end - position));
        position = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!base.empty()) base.pop_back();
            continue;
        }
        // The system drops trailing dots and blanks of a name ("file." is "file"); a blank
        // name is left empty, which CheckComponents refuses.
        const std::size_t keep = name.find_last_not_of(". ");
        if (keep != std::string::npos) name.resize(keep + 1);
        if (IsBlankName(name)) name.clear();
        base.push_back(std::move(name));
    }
    return base;
}

namespace {

[[nodiscard]] WinError CheckComponents(const std::vector<std::string>& components) {
    for (const std::string& name : components) {
        if (name.empty()) return ERROR_INVALID_NAME;
        // Counted on the Windows name, not on the host name that HostNameOf makes of it.
        if (name.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
        if (std::any_of(name.begin(), name.end(), IsInvalidNameCharacter)) return ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

}  // namespace

Result<WindowsPathParts> ParseWindowsPath(const std::string& windowsPath) {
    using R = Result<WindowsPathParts>;
    if (windowsPath.empty()) return R::Failure(ERROR_PATH_NOT_FOUND);
    // Tested before the drive and the leading separator, since "\\server" would otherwise pass for
    // a path from the root of the current drive. Either separator counts, so "//server" is refused
    // too.
    if (windowsPath.size() >= 2 && IsPathSeparator(windowsPath[0]) && IsPathSeparator(windowsPath[1]))
        return R::Failure(ERROR_BAD_NETPATH);

    WindowsPathParts parts;
    std::string_view rest(windowsPath);
    Machine* machine = Machine::HasCurrent() ? &Machine::Current() : nullptr;
    // Only the letter and the colon are taken off here. Whether a separator follows is decided
    // below: "C:\x" starts at the root, "C:x" at the current directory of C.
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' && IsAsciiLetter(windowsPath[0])) {
        parts.drive = ToUpperAscii(windowsPath[0]);
        rest.remove_prefix(2);
    } else {
        parts.drive = machine ? machine->CurrentDrive() : 'C';
    }

    std::vector<std::string> base;
    // Each drive has a current directory of its own. If that of D is D:\work\src, "D:..\x" starts
    // from {work, src} and ends as {work, x}; a bare "D:" gives {work, src} itself.
    if (rest.empty() || !IsPathSeparator(rest[0])) {
        std::string current =
            machine ? machine->DriveCurrentDirectory(parts.drive) : std::string(1, parts.drive) + ":\\";
        // Skips the drive letter and the colon, so the directory text must begin with them. The
        // separator after them yields an empty component, which is dropped.
        base = SplitLexically(std::string_view(current).substr(2), {});
    }
    parts.components = SplitLexically(rest, std::move(base));
    // Checked after ".." has been applied, so a refused name that a later ".." removes does no
    // harm: "a?\..\b" is accepted as {b}.
    if (WinError error = CheckComponents(parts.components)) return R::Failure(error);
    return parts;
}

// Returns a function rather than the names, so the medium is asked only if a lookup calls it. The
// directory names are moved into the function, but the medium is held by plain pointer and must
// outlive it. An empty function means that there are no stored names.
StoredShortNames StoredShortNamesIn(char drive, std::vector<std::string> directoryNames) {
    if (!Machine::HasCurrent()) return {};
    const DriveMedium* medium = Machine::Current().MediumOf(drive);
    if (medium == nullptr) return {};
    return [medium, names = std::move(directoryNames)] { return medium->StoredShortNames(names); };
}

// Tries the exact host name first, which costs one system call, and searches the directory only
// when that name is absent. The status is meaningful only when a name that is not empty comes
// back.
Result<std::string> LookUpName(int directory, std::string_view windowsName, struct stat& status,
                               const StoredShortNames& stored) {
    using R = Result<std::string>;
    std::string exact = HostNameOf(windowsName);
    if (::fstatat(directory, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    // Only a missing name justifies the search. Another error, such as a denied access, says
    // nothing about whether the name exists and is reported as it is.
    if (errno != ENOENT) return R::Failure(WinErrorFromErrno(errno));
    auto folded = FindFoldedName(directory, windowsName, stored);
    if (!folded || folded->empty()) return folded;
    if (::fstatat(directory, folded->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::string();  // gone since
    return folded;
}

Result<std::string> FindNameInDirectory(const fs::path& directory, std::string_view name) {
    const int fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::Failure(WinErrorFromErrno(errno));
    const UniqueFd handle(fd);
    struct stat status {};
    return LookUpName(fd, name, status);
}

namespace {

// The stack begins with the one directory already held, which is the drive's root when Walk asks.
// Directories entered later are pushed on top of it.
WalkPosition PositionOf(const ResolvedPath& resolved) {
    WalkPosition position;
    position.stack = {resolved.directory};
    return position;
}

// Takes in an entry found in the resolved path's directory: a plain entry as it is, a
// link by following it from the directory's handle. The position is where the walk
// goes on when the entry is a directory and more components follow.
void TakeEntry(ResolvedPath& resolved, WalkPosition& position, const struct stat& status, LinkEnd& end) {
    resolved.isLink = S_ISLNK(status.st_mode);
    // A plain entry is its own target, so callers can use the target fields without asking whether
    // a link was involved.
    if (!resolved.isLink) {
        resolved.status = status;
        resolved.kind = S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
        resolved.targetDirectory = resolved.directory;
        resolved.targetName = resolved.name;
        end = LinkEnd{position, resolved.name, status, true};
        return;
    }
    // Nothing may use the link's end after this failure. Walk keeps to that: it returns the opaque
    // link if it is the last component and refuses it otherwise.
    if (!FollowLink(position, resolved.name, end)) {
        resolved.kind = EntryKind::OpaqueLink;
        resolved.status = status;
        resolved.targetDirectory = resolved.directory;
        resolved.targetName = resolved.name;
        return;
    }
    resolved.targetDirectory = end.at.Top();
    resolved.targetName = end.name;
    // A dangling link does not count as missing: Exists() is true for it. In the middle of a path
    // its kind makes Walk fail with ERROR_PATH_NOT_FOUND.
    if (!end.exists) {
        resolved.kind = EntryKind::File;  // a dangling link inside the drives: opening it finds nothing
        resolved.status = status;
        return;
    }
    resolved.status = end.status;
    resolved.kind = S_ISDIR(end.status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

// Expects the parent directory to be set already. The name still goes into names and host, so the
// result describes where the entry would be, and the fields of an earlier look are reset.
void TakeMissing(ResolvedPath& resolved, const std::string& written) {
    resolved.name = HostNameOf(written);
    resolved.names.push_back(resolved.name);
    resolved.host /= resolved.name;
    resolved.kind = EntryKind::Missing;
    resolved.isLink = false;
    resolved.status = {};
    resolved.targetDirectory = resolved.directory;
    resolved.targetName = resolved.name;
}

// A walk of the components one by one from the root's handle: names found without regard
// to case, links followed by handle.
Result<ResolvedPath> Walk(ResolvedPath resolved) {
    using R = Result<ResolvedPath>;
    WalkPosition position = PositionOf(resolved);
    const auto& components = resolved.parts.components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        // A directory swapped for something else between the look and the open is looked at again.
        for (int attempt = 0;; ++attempt) {
            struct stat status {};
            auto name = LookUpName(position.Top()->Get(), components[i], status,
                                   StoredShortNamesIn(resolved.parts.drive, resolved.names));
            // A name that is not there comes back as an empty string, so an error here means that
            // the lookup itself failed.
            if (!name) return R::Failure(name.Error() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : name.Error());
            // Set anew for each component, so on return it is the directory that holds the last
            // one. After a link that is the directory the link led to.
            resolved.directory = position.Top();
            if (name->empty()) {
                if (!last) return R::Failure(ERROR_PATH_NOT_FOUND);
                TakeMissing(resolved, components[i]);
                return resolved;
            }
            resolved.name = *name;
            LinkEnd end;
            TakeEntry(resolved, position, status, end);
            if (last) {
                resolved.names.push_back(*name);
                resolved.host /= *name;
                return resolved;
            }
            if (resolved.kind == EntryKind::OpaqueLink) return R::Failure(ERROR_ACCESS_DENIED);
            if (resolved.kind != EntryKind::Directory) return R::Failure(ERROR_PATH_NOT_FOUND);
            // Built beside the old position, which must stay as it is in case the open below fails
            // and the same component is looked up again.
            WalkPosition next = std::move(end.at);
            // With the name "." the directory on top of the stack is itself the one to go on from,
            // so there is no child to open.
            if (end.name != ".") {
                SharedFd child = OpenChildDirectory(next.Top()->Get(), end.name, end.status);
                if (!child) {
                    // Attempts 0 to 2 look again and attempt 3 gives up, so a directory that keeps
                    // changing costs four looks and not an endless loop.
                    if (attempt < 3) continue;
                    return R::Failure(ERROR_PATH_NOT_FOUND);
                }
                next.stack.push_back(std::move(child));
            }
            position = std::move(next);
            // Recorded only once the directory is open, or a repeated attempt would add the name
            // twice. A link is recorded under its own name, not its target's.
            resolved.names.push_back(*name);
            resolved.host /= *name;
            break;
        }
    }
    // Reached only without components, since the last one returns from inside the loop.
    // ResolveParts answers that case before it calls Walk.
    return resolved;
}

// The directories above the last component opened in one call when their names are
// exactly as written and none is a link: openat2 keeps the walk beneath the root.
SharedFd OpenParentDirectly(int root, const std::vector<std::string>& components) {
    // Joins all components but the last: {a, b, c} gives "a/b".
    std::string relative;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (i > 0) relative += '/';
        relative += HostNameOf(components[i]);
    }
    if (relative.empty()) return nullptr;
    const int fd = OpenBeneath(root, relative, O_PATH | O_DIRECTORY);
    // The reason for the failure is dropped on purpose: the caller falls back to Walk, which
    // either finds the directory under another spelling or through a link, or reports the proper
    // error.
    if (fd < 0) return nullptr;
    return ShareFd(fd);
}

}  // namespace

int OpenBeneath(int directory, const std::string& relative, int flags) {
    // Zeroed first because openat2 rejects a mode other than 0 when the flags do not ask for a
    // file to be created.
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, directory, relative.c_str(), &how, sizeof how);
    return fd < 0 ? -1 : static_cast<int>(fd);
}

namespace {

// The last component of parts looked up in the directory that holds it. None when it is a
// link: links need the whole walk.
std::optional<Result<ResolvedPath>> ResolveLastIn(const ResolvedDirectory& directory, const WindowsPathParts& parts) {
    using R = Result<ResolvedPath>;
    // Needs at least one component, which both callers make sure of. The description of the
    // directory is copied over, so the result has the same form as one from Walk.
    ResolvedPath resolved;
    resolved.parts = parts;
    resolved.root = directory.root;
    resolved.host = directory.host;
    resolved.names = directory.names;
    resolved.writeProtected = directory.writeProtected;
    resolved.directory = directory.handle;
    struct stat status {};
    auto name = LookUpName(directory.handle->Get(), parts.components.back(), status,
                           StoredShortNamesIn(parts.drive, resolved.names));
    // An error is a final answer and is returned as a result. Only an empty optional sends the
    // caller on to the whole walk.
    if (!name) return R::Failure(name.Error());
    if (name->empty()) {
        TakeMissing(resolved, parts.components.back());
        return resolved;
    }
    if (S_ISLNK(status.st_mode)) return std::nullopt;
    resolved.name = *name;
    resolved.names.push_back(*name);
    resolved.host /= *name;
    resolved.status = status;
    resolved.kind = S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
    resolved.targetDirectory = resolved.directory;
    resolved.targetName = resolved.name;
    return resolved;
}

}  // namespace

Result<ResolvedPath> ResolveParts(const WindowsPathParts& parts) {
    using R = Result<ResolvedPath>;
    auto root = OpenDriveRoot(parts.drive);
    if (!root) return R::Failure(root.Error());

    ResolvedPath resolved;
    resolved.parts = parts;
    resolved.root = root->path;
    resolved.host = root->path;
    resolved.writeProtected = root->image;
    resolved.directory = root->handle;
    // These values describe the root itself. They are the complete answer for a path without
    // components and the starting point for Walk otherwise.
    resolved.name = ".";
    resolved.targetDirectory = root->handle;
    resolved.targetName = ".";
    resolved.kind = EntryKind::Directory;
    const auto& components = parts.components;
    if (components.empty()) {
        if (::fstat(root->handle->Get(), &resolved.status) != 0) return R::Failure(ERROR_NOT_READY);
        return resolved;
    }
    // The parent of a single component is the root, which is already open, so there is nothing for
    // the shortcut to save.
    if (components.size() == 1) return Walk(std::move(resolved));

    ResolvedDirectory parent{
        root->path, root->path, {}, root->image, OpenParentDirectly(root->handle->Get(), components)};
    if (!parent.handle) return Walk(std::move(resolved));
    // These names can be recorded without a lookup, because the open has just succeeded with
    // exactly these spellings and no links.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        parent.names.push_back(HostNameOf(components[i]));
        parent.host /= parent.names.back();
    }
    if (auto found = ResolveLastIn(parent, parts)) return std::move(*found);
    // The last component is a link. The resolved value has not been moved from on this path, so
    // the walk starts afresh at the root.
    return Walk(std::move(resolved));
}

ResolvedDirectory DirectoryOf(const ResolvedPath& resolved) {
    ResolvedDirectory directory;
    directory.root = resolved.root;
    directory.host = resolved.host.parent_path();
    // The root has no names, and stepping back from the end of an empty list would be undefined.
    directory.names.assign(resolved.names.begin(), resolved.names.end() - (resolved.names.empty() ? 0 : 1));
    directory.writeProtected = resolved.writeProtected;
    directory.handle = resolved.directory;
    return directory;
}

Result<ResolvedPath> ResolveIn(const ResolvedDirectory& directory, const WindowsPathParts& parts) {
    // The drive's root has no last component to look up in the directory.
    if (parts.components.empty()) return ResolveParts(parts);
    if (auto found = ResolveLastIn(directory, parts)) return std::move(*found);
    return ResolveParts(parts);
}

Result<ResolvedPath> ResolvePath(const std::string& windowsPath) {
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return Result<ResolvedPath>::Failure(parts.Error());
    return ResolveParts(*parts);
}

Result<ResolvedPath> ResolveExisting(const std::string& windowsPath) {
    auto resolved = ResolvePath(windowsPath);
    if (resolved && !resolved->Exists()) return Result<ResolvedPath>::Failure(ERROR_FILE_NOT_FOUND);
    return resolved;
}

Result<UniqueFd> OpenResolvedDirectory(const ResolvedPath& resolved, int flags) {
    using R = Result<UniqueFd>;
    // The kind is the one seen through a link, so a link to a directory passes.
    if (resolved.kind != EntryKind::Directory) return R::Failure(ERROR_DIRECTORY);
    int fd;
    do {
        fd = ::openat(resolved.TargetDirectoryFd(), resolved.targetName.c_str(),
                      flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // The entry was a directory when it was resolved. Finding nothing, or something else, under
    // its name now means it was removed or replaced, which is reported as a missing path.
    if (fd < 0)
        return R::Failure(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(errno));
    // Takes ownership before the checks below, so their early returns close the descriptor.
    UniqueFd directory(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return R::Failure(WinErrorFromErrno(errno));
    // The name may meanwhile denote another directory. Device and inode together identify the one
    // that was resolved.
    if (status.st_dev != resolved.status.st_dev || status.st_ino != resolved.status.st_ino)
        return R::Failure(ERROR_PATH_NOT_FOUND);
    return directory;
}

EntryKind ClassifyEntryAt(int directory, const std::string& name, struct stat& status, bool& isLink) {
    isLink = false;
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    if (!S_ISLNK(status.st_mode)) return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
    isLink = true;
    // The descriptor belongs to the caller, while ShareFd takes over the one it is given. A
    // duplicate keeps the caller's open when the position goes away.
    const int held = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return EntryKind::OpaqueLink;
    WalkPosition position;
    position.stack = {ShareFd(held)};
    LinkEnd end;
    if (!FollowLink(std::move(position), name, end)) return EntryKind::OpaqueLink;
    if (!end.exists) return EntryKind::File;  // a dangling link inside the drives: opening it finds nothing
    // Replaced only when the target exists. For an opaque or a dangling link the status remains
    // that of the link itself.
    status = end.status;
    return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

}  // namespace platform::kernel
