// File management by Windows path on the machine's drives.
#include "platform/kernel/FileSystem.h"

#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileUse.h"
#include "platform/kernel/Machine.h"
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

std::uint32_t AttributesOf(EntryKind kind, const struct stat& status, std::string_view name, bool isLink) {
    std::uint32_t attributes = kind == EntryKind::Directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if ((status.st_mode & S_IWUSR) == 0 && kind != EntryKind::OpaqueLink) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

namespace {

std::string_view LastName(const ResolvedPath& resolved) {
    return resolved.names.empty() ? std::string_view() : std::string_view(resolved.names.back());
}

[[nodiscard]] WinError Errno() { return WinErrorFromErrno(errno); }

// Copies a file to a new host path that must not exist, keeping its mode and times;
// what was written is removed again when the copy fails.
[[nodiscard]] WinError CopyHostFile(const fs::path& from, const fs::path& to, const struct stat& status) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Errno();
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777);
    if (out < 0) {
        WinError error = errno == EEXIST ? ERROR_ALREADY_EXISTS : Errno();
        ::close(in);
        return error;
    }
    WinError error = ERROR_SUCCESS;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Errno();
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error = written < 0 ? Errno() : ERROR_DISK_FULL;
                break;
            }
            done += written;
        }
        if (error != ERROR_SUCCESS) break;
    }
    if (error == ERROR_SUCCESS) {
        struct timespec times[2] = {status.st_atim, status.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    if (::close(out) != 0 && error == ERROR_SUCCESS) error = Errno();
    if (error != ERROR_SUCCESS) ::unlink(to.c_str());
    return error;
}

}  // namespace

Result<std::uint32_t> GetFileAttributes(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return Result<std::uint32_t>::Failure(resolved.Error());
    return AttributesOf(resolved->kind, resolved->status, LastName(*resolved), resolved->isLink);
}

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
    if (mode == (resolved->status.st_mode & 07777)) return ERROR_SUCCESS;
    NoteChange(resolved->host);
    // A file whose inode other names share (the journal's copy, a dry run's view of the
    // machine) gets an inode of its own first: the mode belongs to the inode.
    if (resolved->kind == EntryKind::File && !resolved->isLink && (resolved->status.st_mode & S_IWUSR) != 0) {
        struct stat now {};
        if (::stat(resolved->host.c_str(), &now) == 0 && now.st_nlink > 1) {
            auto unshared = File::Create(windowsPath, GENERIC_WRITE, OPEN_EXISTING);
            if (!unshared) return unshared.Error();
        }
    }
    if (::chmod(resolved->host.c_str(), mode) != 0) return Errno();
    return ERROR_SUCCESS;
}

WinError DeleteFile(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return resolved.Error();
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    if (resolved->kind == EntryKind::Directory) return ERROR_ACCESS_DENIED;
    if (!resolved->isLink) {
        if ((resolved->status.st_mode & S_IWUSR) == 0) return ERROR_ACCESS_DENIED;
        if (HostFileInUse(resolved->host, resolved->status)) return ERROR_SHARING_VIOLATION;
    }
    // A link, inside the drives or out of them, goes itself; its target stays.
    NoteChange(resolved->host);
    if (::unlink(resolved->host.c_str()) != 0) return Errno();
    return ERROR_SUCCESS;
}

WinError CreateDirectory(const std::string& windowsPath) {
    auto resolved = ResolvePath(windowsPath);
    if (!resolved) return resolved.Error();
    if (resolved->Exists()) return ERROR_ALREADY_EXISTS;
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    NoteChange(resolved->host);
    if (::mkdir(resolved->host.c_str(), 0777) != 0) return Errno();
    return ERROR_SUCCESS;
}

WinError RemoveDirectory(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return resolved.Error();
    if (resolved->writeProtected) return ERROR_WRITE_PROTECT;
    if (resolved->IsRoot()) return ERROR_ACCESS_DENIED;
    if (resolved->kind != EntryKind::Directory) return ERROR_DIRECTORY;
    NoteChange(resolved->host);
    int result = resolved->isLink ? ::unlink(resolved->host.c_str()) : ::rmdir(resolved->host.c_str());
    if (result != 0) return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : Errno();
    return ERROR_SUCCESS;
}

WinError MoveFile(const std::string& existingPath, const std::string& newPath) {
    auto source = ResolveExisting(existingPath);
    if (!source) return source.Error();
    auto target = ResolvePath(newPath);
    if (!target) return target.Error();
    if (source->writeProtected || target->writeProtected) return ERROR_WRITE_PROTECT;
    if (source->IsRoot()) return ERROR_ACCESS_DENIED;

    fs::path destination = target->host;
    if (target->Exists()) {
        // The same entry under a name that differs in case only: a change of case.
        bool sameEntry = target->host == source->host;
        if (!sameEntry || target->IsRoot()) return ERROR_ALREADY_EXISTS;
        const std::string& written = target->parts.components.back();
        if (written == source->names.back()) return ERROR_SUCCESS;
        destination = target->parent / written;
    }

    const bool sameDrive = source->parts.drive == target->parts.drive;
    if (!sameDrive && source->kind == EntryKind::Directory) return ERROR_NOT_SAME_DEVICE;
    if (source->kind == EntryKind::Directory && !source->isLink) {
        NoteTreeMove(source->host, destination);
    } else {
        NoteChange(source->host);
        NoteChange(destination);
    }
    if (::renameat2(AT_FDCWD, source->host.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without RENAME_NOREPLACE: the existence test above has to do.
        if (::rename(source->host.c_str(), destination.c_str()) == 0) return ERROR_SUCCESS;
        error = errno;
    }
    if (error == EEXIST) return ERROR_ALREADY_EXISTS;
    if (error != EXDEV) return WinErrorFromErrno(error);
    if (source->kind != EntryKind::File)
        return source->kind == EntryKind::Directory ? ERROR_NOT_SAME_DEVICE : ERROR_ACCESS_DENIED;

    // Across host file systems a file is copied, then the original deleted.
    if (WinError copyError = CopyHostFile(source->host, destination, source->status)) return copyError;
    NoteWrite(destination);
    if (::unlink(source->host.c_str()) != 0) return Errno();
    return ERROR_SUCCESS;
}

Result<FileStatus> Stat(const std::string& windowsPath) {
    auto resolved = ResolveExisting(windowsPath);
    if (!resolved) return Result<FileStatus>::Failure(resolved.Error());
    FileStatus status;
    status.directory = resolved->kind == EntryKind::Directory;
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
    Machine::Current().SetDriveCurrentDirectory(parts->drive, parts->ToString(), true);
    return ERROR_SUCCESS;
}

Result<std::string> GetDriveCurrentDirectory(int drive) {
    using R = Result<std::string>;
    if (drive < 0 || drive > 26 || !Machine::HasCurrent()) return R::Failure(ERROR_INVALID_DRIVE);
    const Machine& machine = Machine::Current();
    char letter = drive == 0 ? machine.CurrentDrive() : static_cast<char>('A' + drive - 1);
    auto root = machine.DriveRoot(letter);
    if (!root && root.Error() != ERROR_NOT_READY) return R::Failure(ERROR_INVALID_DRIVE);
    return machine.DriveCurrentDirectory(letter);
}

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
    fs::path directory = resolved->root;
    for (std::size_t i = 0; i < parts->components.size(); ++i) {
        const std::string& written = parts->components[i];
        const std::string& hostName = resolved->names[i];
        std::string shortName = written;
        if (!IsValidShortName(written)) {
            auto names = ListDirectory(directory);
            if (!names) return R::Failure(names.Error());
            auto shortNames = GenerateShortNames(*names);
            auto found = std::find(names->begin(), names->end(), hostName);
            if (found != names->end()) {
                const std::string& generated = shortNames[static_cast<std::size_t>(found - names->begin())];
                shortName = generated.empty() ? hostName : generated;
            }
        }
        if (i > 0) result += '\\';
        result += shortName;
        directory /= hostName;
    }
    if (!parts->components.empty() && IsPathSeparator(windowsPath.back())) result += '\\';
    return result;
}

}  // namespace platform::kernel
