#include "platform/version/VerInstallFile.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/PathResolution.h"
#include "platform/version/InstallErrors.h"
#include "platform/version/OutputBuffer.h"
#include "platform/version/TemporaryCopy.h"
#include "platform/version/VersionComparison.h"
#include "platform/version/VersionFlags.h"
#include "platform/version/VersionPaths.h"
#include "platform/version/VersionResource.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

namespace platform::version {

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The installed copy that the new file is measured against: the one VerFindFileA
// found, else whatever the destination holds.
std::string InstalledCopy(const std::string& currentPath, const std::string& destinationPath) {
    if (!currentPath.empty() && IsExistingFile(currentPath)) return currentPath;
    return IsExistingFile(destinationPath) ? destinationPath : std::string();
}

std::uint32_t CheckVersions(const std::string& newPath, const std::string& installedPath) {
    if (installedPath.empty()) return 0;
    auto installed = ReadFileVersion(installedPath);
    if (!installed) return VIF_CANNOTREADDST | CauseBits(installed.Error());
    auto newFile = ReadFileVersion(newPath);
    if (!newFile) return VIF_CANNOTREADSRC | CauseBits(newFile.Error());
    return CompareVersions(*newFile, *installed);
}

// Whether the destination may be replaced, asked the way opening it for writing asks,
// without changing it.
std::uint32_t CheckDestination(const std::string& destinationPath) {
    auto resolved = kernel::ResolvePath(destinationPath);
    if (!resolved) return VIF_CANNOTDELETE | CauseBits(resolved.Error());
    if (!resolved->Exists()) return 0;
    if (resolved->kind == kernel::EntryKind::Directory) return VIF_CANNOTDELETE | VIF_ACCESSVIOLATION;
    auto probe = kernel::File::Open(*resolved, kernel::GENERIC_WRITE, kernel::OPEN_EXISTING);
    if (probe) return 0;
    switch (probe.Error()) {
    case kernel::ERROR_ACCESS_DENIED:
    case kernel::ERROR_WRITE_PROTECT: return VIF_WRITEPROT;
    case kernel::ERROR_SHARING_VIOLATION: return VIF_FILEINUSE;
    default: return VIF_CANNOTDELETE | CauseBits(probe.Error());
    }
}

// One rename puts the new file in place: a reader sees the old file or the new one, and
// a failure leaves the old one untouched, where deleting first and renaming afterwards
// would leave no file at all when the rename fails.
[[nodiscard]] kernel::WinError ReplaceWith(const std::string& temporaryPath, const std::string& destinationPath) {
    auto temporary = kernel::ResolveExisting(temporaryPath);
    if (!temporary) return temporary.Error();
    auto destination = kernel::ResolvePath(destinationPath);
    if (!destination) return destination.Error();
    if (temporary->writeProtected || destination->writeProtected) return kernel::ERROR_WRITE_PROTECT;
    if (destination->IsRoot() || destination->kind == kernel::EntryKind::Directory) return kernel::ERROR_ACCESS_DENIED;
    return kernel::RenameOver(*temporary, *destination);
}

std::uint32_t Install(std::uint32_t flags, const std::string& sourcePath, const std::string& destinationDirectory,
                      const std::string& destinationName, const std::string& currentDirectory,
                      TemporaryCopy& temporary) {
    const std::string destinationPath = JoinPath(destinationDirectory, destinationName);
    const std::string currentPath = currentDirectory.empty() ? "" : JoinPath(currentDirectory, destinationName);

    if (std::uint32_t failure = temporary.Create(sourcePath, destinationDirectory)) return failure;
    if ((flags & VIFF_FORCEINSTALL) == 0) {
        if (std::uint32_t difference = CheckVersions(temporary.Path(), InstalledCopy(currentPath, destinationPath)))
            return difference | VIF_TEMPFILE;
    }
    if (std::uint32_t blocked = CheckDestination(destinationPath)) return blocked | VIF_TEMPFILE;

    // Decided before the rename, while the copy in the current directory is still the old one.
    const bool deleteOld = !currentPath.empty() && (flags & VIFF_DONTDELETEOLD) == 0 &&
                           !SameDirectory(currentDirectory, destinationDirectory);
    if (kernel::WinError error = ReplaceWith(temporary.Path(), destinationPath))
        return VIF_CANNOTRENAME | CauseBits(error) | VIF_TEMPFILE;
    temporary.Release();

    if (deleteOld && IsExistingFile(currentPath)) {
        if (kernel::WinError error = kernel::DeleteFile(currentPath)) return VIF_CANNOTDELETECUR | CauseBits(error);
    }
    return 0;
}

}  // namespace

std::uint32_t VerInstallFileA(std::uint32_t flags, const char* srcFileName, const char* destFileName,
                              const char* srcDir, const char* destDir, const char* curDir, char* tmpFile,
                              std::uint32_t* tmpFileLen) {
    try {
        TemporaryCopy temporary;
        std::uint32_t result = Install(flags, JoinPath(Text(srcDir), Text(srcFileName)), Text(destDir),
                                       Text(destFileName), Text(curDir), temporary);
        if ((result & VIF_TEMPFILE) == 0) {
            CopyToBuffer("", tmpFile, tmpFileLen);
            return result;
        }
        // A temporary file whose name the caller cannot learn could never be removed.
        if (!CopyToBuffer(temporary.Path(), tmpFile, tmpFileLen)) return (result & ~VIF_TEMPFILE) | VIF_BUFFTOOSMALL;
        temporary.Release();
        return result;
    } catch (const std::bad_alloc&) {
        return VIF_OUTOFMEMORY;
    }
}

}  // namespace platform::version
