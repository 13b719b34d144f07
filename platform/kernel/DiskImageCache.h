// Disk images unpacked into the machine directory: the tree of an image checked by its
// reader and written, read-only by convention, below disk-images/<key>/root, with the
// image's volume facts and the entries whose data could not be read. A cache is keyed by
// the image's path, reused while the image is unchanged and replaced when it changed.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform::kernel {

// An image that cannot be used at all (missing, neither FAT nor ISO 9660, its FAT or
// root directory cut off); the message names the image.
class DiskImageError : public std::runtime_error {
public:
    DiskImageError(const std::string& message, WinError error) : std::runtime_error(message), error_(error) {}
    [[nodiscard]] WinError Error() const { return error_; }

private:
    WinError error_;
};

struct ImageVolumeFacts {
    std::string label;
    std::uint32_t serialNumber = 0;
    std::string fileSystemName;  // "FAT" or "CDFS"
    std::uint32_t bytesPerSector = 512;
    std::uint32_t sectorsPerCluster = 1;
    std::uint32_t totalClusters = 0;
};

// The cache directory of an image in a machine (disk-images/<key>), whether made yet or not.
std::filesystem::path ImageCacheDirectory(const std::filesystem::path& machineDirectory,
                                          const std::filesystem::path& image);

// Makes the cache of an image unless an up-to-date one is there, and returns its root.
// Entries that cannot be read are listed as damaged, the rest is written; a CD image shows
// its progress on standard error when that is a terminal. Throws DiskImageError.
std::filesystem::path UnpackImage(const std::filesystem::path& machineDirectory, const std::filesystem::path& image);

// The facts of a cache directory; none when it holds no volume file.
std::optional<ImageVolumeFacts> ReadImageVolumeFacts(const std::filesystem::path& cacheDirectory);

// The damaged entries of a cache directory: host path below the root ("a/b.txt") to the
// error that reading it gives.
std::map<std::string, WinError> ReadDamagedEntries(const std::filesystem::path& cacheDirectory);

}  // namespace platform::kernel
