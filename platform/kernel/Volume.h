// Disk and volume queries: GetVolumeInformationA and GetDiskFreeSpaceA.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::kernel {

struct VolumeInformation {
    std::string label;
    std::uint32_t serialNumber = 0;
    std::uint32_t maximumComponentLength = 255;
    std::string fileSystemName = "FAT";
};

// The root is a drive root such as "C:\"; none means the root of the current directory.
// The label is the first line of ".windows-label" in the drive's root, empty without one.
// A label longer than labelBufferSize - 1 characters fails with ERROR_MORE_DATA.
[[nodiscard]] Result<VolumeInformation> GetVolumeInformation(const std::optional<std::string>& root,
                                                             std::size_t labelBufferSize = 256);

struct DiskFreeSpace {
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t freeClusters = 0;
    std::uint32_t totalClusters = 0;
};

// From statvfs of the drive's directory. Like the systems of the time, the counts are
// capped so that free and total bytes stay below 2 GiB.
[[nodiscard]] Result<DiskFreeSpace> GetDiskFreeSpace(const std::optional<std::string>& root);

}  // namespace platform::kernel
