// File management by Windows path: attributes, deletion, renaming, directories,
// the current directory of each drive and short names.
#pragma once

#include "platform/kernel/FileTime.h"
#include "platform/kernel/WinError.h"

#include <cstdint>
#include <string>

namespace platform::kernel {

struct ResolvedPath;

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link: searches and attributes show it so that deletions remove the link itself.
constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// A name beginning with "." is hidden; an entry without write permission is read-only;
// a file carries the archive bit.
[[nodiscard]] Result<std::uint32_t> GetFileAttributes(const std::string& windowsPath);
// Read-only maps to the write permission; hidden and system cannot be kept on the host
// and are accepted without effect.
[[nodiscard]] WinError SetFileAttributes(const std::string& windowsPath, std::uint32_t attributes);

// DeleteFileA: a read-only file or a directory gives ERROR_ACCESS_DENIED; a symbolic
// link is removed itself, never its target.
[[nodiscard]] WinError DeleteFile(const std::string& windowsPath);
// The same for an entry as it was just resolved.
[[nodiscard]] WinError DeleteFile(const ResolvedPath& entry);
[[nodiscard]] WinError CreateDirectory(const std::string& windowsPath);
// Resolves a path for a new entry, creating the directories above it that are missing:
// one resolution when they all exist.
[[nodiscard]] Result<ResolvedPath> ResolveMakingDirectories(const std::string& windowsPath);
// Fails with ERROR_DIR_NOT_EMPTY when the directory holds anything.
[[nodiscard]] WinError RemoveDirectory(const std::string& windowsPath);
// MoveFileA: an existing target gives ERROR_ALREADY_EXISTS; across drives a file is copied.
[[nodiscard]] WinError MoveFile(const std::string& existingPath, const std::string& newPath);

// Renames a resolved entry over another in one step (rename(2)): the name holds the old
// file or the new one at every moment. The callers have checked both.
[[nodiscard]] WinError RenameOver(const ResolvedPath& from, const ResolvedPath& to);

struct FileStatus {
    bool directory = false;
    std::uint64_t size = 0;
    FileTime lastWrite;
};
// The C runtime's stat on a Windows path.
[[nodiscard]] Result<FileStatus> Stat(const std::string& windowsPath);

// Current directories, one per drive, and the current drive ("D:\" at start).
std::string GetCurrentDirectory();
[[nodiscard]] WinError SetCurrentDirectory(const std::string& windowsPath);
// _getdcwd: drive 1 = A:, 2 = B:, ...; 0 = the current drive.
[[nodiscard]] Result<std::string> GetDriveCurrentDirectory(int drive);

// GetShortPathNameA: the 8.3 form of an existing path.
[[nodiscard]] Result<std::string> GetShortPathName(const std::string& windowsPath);

}  // namespace platform::kernel
