/*
 * Joins directory and file names as text, and answers the other questions by resolving the Windows
 * path to its host entry through the kernel helpers. A path that does not resolve counts as
 * neither existing nor in use, while the directory comparison falls back to text.
 */
#include "platform/version/VersionPaths.h"

#include "platform/kernel/FileUse.h"
#include "platform/kernel/PathResolution.h"

namespace platform::version {

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    const char last = directory.back();
    // A bare "C:" must stay without a backslash: "C:" and "a.dll" give "C:a.dll", relative to the
    // drive's current directory, whereas "C:\a.dll" would mean its root.
    if (kernel::IsPathSeparator(last) || last == ':') return directory + name;
    return directory + "\\" + name;
}

bool IsExistingFile(const std::string& windowsPath) {
    auto resolved = kernel::ResolveExisting(windowsPath);
    return resolved && resolved->kind == kernel::EntryKind::File;
}

bool IsFileInUse(const std::string& windowsPath) {
    auto resolved = kernel::ResolveExisting(windowsPath);
    return resolved && resolved->kind == kernel::EntryKind::File &&
           kernel::HostFileInUse(resolved->DirectoryFd(), resolved->name, resolved->status);
}

bool SameDirectory(const std::string& a, const std::string& b) {
    auto first = kernel::ResolveExisting(a);
    auto second = kernel::ResolveExisting(b);
    if (first && second && first->kind == kernel::EntryKind::Directory &&
        second->kind == kernel::EntryKind::Directory) {
        // Inode numbers repeat across devices, so both numbers must agree.
        return first->status.st_dev == second->status.st_dev && first->status.st_ino == second->status.st_ino;
    }
    auto firstParts = kernel::ParseWindowsPath(a);
    auto secondParts = kernel::ParseWindowsPath(b);
    if (firstParts && secondParts) return kernel::EqualsIgnoreCase(firstParts->ToString(), secondParts->ToString());
    return kernel::EqualsIgnoreCase(a, b);
}

}  // namespace platform::version
