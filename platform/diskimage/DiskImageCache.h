// Disk images unpacked into the machine directory: the tree of an image checked by its
// reader and written, read-only by convention, below disk-images/<key>/root, with the
// image's volume facts, the entries whose data could not be read and the 8.3 names the
// image stores beside it. A cache is keyed by the image's path, reused while the image is
// unchanged and replaced when it changed.
#pragma once

#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/WinError.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform::diskimage {

using kernel::WinError;

// An image that cannot be used at all (missing, neither FAT nor ISO 9660, its FAT or
// root directory cut off); the message names the image.
class DiskImageError : public std::runtime_error {
public:
    DiskImageError(const std::string& message, WinError error) : std::runtime_error(message), error_(error) {}
    [[nodiscard]] WinError Error() const { return error_; }

private:
    WinError error_;
};

// The cache directory of an image in a machine (disk-images/<key>), whether made yet or not.
std::filesystem::path ImageCacheDirectory(const std::filesystem::path& machineDirectory,
                                          const std::filesystem::path& image);

// Makes the cache of an image unless an up-to-date one is there, and returns its root.
// Entries that cannot be read are listed as damaged, the rest is written; a CD image shows
// its progress on standard error when that is a terminal. Throws DiskImageError.
std::filesystem::path UnpackImage(const std::filesystem::path& machineDirectory, const std::filesystem::path& image);

// The facts of a cache directory; none when it holds no volume file.
std::optional<kernel::MediumVolumeFacts> ReadImageVolumeFacts(const std::filesystem::path& cacheDirectory);

// The damaged entries of a cache directory: host path below the root ("a/b.txt") to the
// error that reading it gives.
std::map<std::string, WinError> ReadDamagedEntries(const std::filesystem::path& cacheDirectory);

// The 8.3 names a FAT image stores, by directory (its host path below the root, "" for
// the root): pairs {short name, host name of the entry}. None for a CD image and for a
// cache made before the names were kept.
using StoredShortNameMap = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
StoredShortNameMap ReadStoredShortNames(const std::filesystem::path& cacheDirectory);

}  // namespace platform::diskimage
