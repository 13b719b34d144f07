// Windows paths of the machine resolved to handles of host directories: drives, current
// directories, names without regard to case or by their 8.3 alias, "." and ".." kept inside
// the drive, links followed by handle and kept inside the drives.
#pragma once

#include "platform/kernel/CharCase.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WindowsName.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace platform::kernel {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The order of every listing: by the upper-cased name, then by the name itself.
bool NameLess(const std::string& a, const std::string& b);

// A Windows path taken apart without touching the disk (GetFullPathName): the drive and
// the components below its root, the drive's current directory put in front of a
// relative path, "." and ".." applied without climbing above the root.
struct WindowsPathParts {
    char drive = 0;
    std::vector<std::string> components;
    // "C:\a\b", or "C:\" for the root.
    std::string ToString() const;
};

// Applies the components of a relative text to base: empty components and "." are
// dropped, ".." removes one (never more than there are), and trailing dots and
// blanks of a name are dropped as the system drops them.
std::vector<std::string> SplitLexically(std::string_view text, std::vector<std::string> base);

// UNC paths fail with ERROR_BAD_NETPATH; a name with a character the system refuses
// ("<>:\"|?*" and control characters) or a blank one ("   ", empty once its trailing blanks
// are dropped) with ERROR_INVALID_NAME; an empty path with
// ERROR_PATH_NOT_FOUND.
[[nodiscard]] Result<WindowsPathParts> ParseWindowsPath(const std::string& windowsPath);

enum class EntryKind { Missing, File, Directory, OpaqueLink };

// A Windows path resolved once, below its drive root, to handles: every operation on the
// entry then acts relative to the directory held here (openat, renameat, unlinkat), so that
// what was judged is what is changed, whatever another program does to the names meanwhile.
struct ResolvedPath {
    WindowsPathParts parts;
    // For messages and the journal's record only: never opened, never rebuilt into a path
    // that is acted on.
    std::filesystem::path root;      // the drive's host directory
    std::filesystem::path host;      // the entry as resolved; for a missing one the name as written
    std::vector<std::string> names;  // host names below the root
    EntryKind kind = EntryKind::Missing;
    bool isLink = false;  // the entry itself is a symbolic link
    // The drive holds a disk image: nothing on it may change (ERROR_WRITE_PROTECT).
    bool writeProtected = false;
    // The entry's status, through a link that stays inside the drives; of the link
    // itself for an opaque link (one that leads out of every drive).
    struct stat status {};

    // The directory holding the entry, held open, and the entry's host name in it; the
    // root is held as its own directory with the name ".".
    SharedFd directory;
    std::string name;
    // Where a link inside the drives leads: the directory holding what it names and the
    // name there. The entry itself for everything else, a dangling link's last hop for one.
    SharedFd targetDirectory;
    std::string targetName;

    bool IsRoot() const { return names.empty(); }
    bool Exists() const { return kind != EntryKind::Missing; }
    int DirectoryFd() const { return directory->Get(); }
    int TargetDirectoryFd() const { return targetDirectory->Get(); }
};

// A directory resolved before and held open, in which names are resolved again without
// the walk to it (DirectoryHandles.h).
struct ResolvedDirectory {
    std::filesystem::path root;  // for messages and the journal's record, as in ResolvedPath
    std::filesystem::path host;
    std::vector<std::string> names;  // host names below the root
    bool writeProtected = false;
    SharedFd handle;
};

// The directory that holds a resolved entry other than a drive's root.
ResolvedDirectory DirectoryOf(const ResolvedPath& resolved);

// Resolves a Windows path of the current machine. A missing drive gives
// ERROR_PATH_NOT_FOUND, a drive without a disk ERROR_NOT_READY, a missing directory
// on the way ERROR_PATH_NOT_FOUND, an opaque link on the way ERROR_ACCESS_DENIED.
// A missing last component is no error: the result's kind is Missing.
[[nodiscard]] Result<ResolvedPath> ResolvePath(const std::string& windowsPath);
[[nodiscard]] Result<ResolvedPath> ResolveParts(const WindowsPathParts& parts);
// The same, with ERROR_FILE_NOT_FOUND for a missing last component.
[[nodiscard]] Result<ResolvedPath> ResolveExisting(const std::string& windowsPath);
// Resolves parts, whose components above the last lead to directory, from the directory's
// handle: the last component as ResolveParts finds it (a link there by the whole walk).
// ERROR_PATH_NOT_FOUND when the directory has been removed meanwhile.
[[nodiscard]] Result<ResolvedPath> ResolveIn(const ResolvedDirectory& directory, const WindowsPathParts& parts);
// Opens a resolved directory (through a link inside the drives, its target) with flags
// added to O_DIRECTORY and O_NOFOLLOW; it must still be the directory that was resolved.
[[nodiscard]] Result<UniqueFd> OpenResolvedDirectory(const ResolvedPath& resolved, int flags);

// The entry in a directory that a Windows name denotes, by handle: the exact host name
// when it exists, else the first (in byte order) that equals it without regard to case,
// else the entry whose 8.3 alias it is; the empty string for none. status is the lstat of
// the entry found.
[[nodiscard]] Result<std::string> LookUpName(int directory, std::string_view windowsName, struct stat& status,
                                             const StoredShortNames& stored = {});

// The 8.3 names the medium of a drive stores for one of its directories (host names below
// the root); none for a drive that holds a host directory, whose aliases are generated.
StoredShortNames StoredShortNamesIn(char drive, std::vector<std::string> directoryNames);

// The same on a host directory by its path, for the machine's own layout before any
// drive exists.
[[nodiscard]] Result<std::string> FindNameInDirectory(const std::filesystem::path& directory, std::string_view name);

// Opens a host path relative to a directory held open without ever leaving it and without
// following a link at any component (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS):
// the descriptor, or -1 with errno (ELOOP or EXDEV for a link or a climb on the way).
[[nodiscard]] int OpenBeneath(int directory, const std::string& relative, int flags);

// Classifies one entry of a directory as a listing sees it (lstat, then the link rule).
EntryKind ClassifyEntryAt(int directory, const std::string& name, struct stat& status, bool& isLink);

// The Windows attributes of an entry (FileSystem.h): directory, read-only without the
// owner's write permission, hidden for a name beginning with ".", archive for files,
// reparse point for a symbolic link.
std::uint32_t AttributesOf(EntryKind kind, const struct stat& status, std::string_view name, bool isLink);
std::uint32_t AttributesOf(const ResolvedPath& resolved);

}  // namespace platform::kernel
