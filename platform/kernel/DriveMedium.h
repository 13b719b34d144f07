// What the kernel asks of a drive that holds something other than a host directory (a disk
// image): its volume facts, the damage of its entries and the 8.3 names it stores. The
// driver of such a medium gives the machine its drives' media (Machine::SetMedium), so the
// kernel never knows the driver.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::kernel {

struct ResolvedPath;

// What GetVolumeInformation and GetDiskFreeSpace report for a medium, instead of the host's facts.
struct MediumVolumeFacts {
    std::string label;
    std::uint32_t serialNumber = 0;
    std::string fileSystemName;  // "FAT" or "CDFS"
    std::uint32_t bytesPerSector = 512;
    std::uint32_t sectorsPerCluster = 1;
    std::uint32_t totalClusters = 0;
};

class DriveMedium {
public:
    virtual ~DriveMedium() = default;

    virtual MediumVolumeFacts VolumeFacts() const = 0;
    // The error that reading an entry gives (its host names below the drive's root): the
    // damage recorded for it or for a directory above it; ERROR_SUCCESS for none.
    [[nodiscard]] virtual WinError DamageOf(const std::vector<std::string>& names) const = 0;
    // The 8.3 names the medium stores for the entries of one directory (its host names
    // below the root), as pairs {short name, host name of the entry}; empty for a medium
    // that stores none.
    virtual std::vector<std::pair<std::string, std::string>> StoredShortNames(
        const std::vector<std::string>& directoryNames) const = 0;
};

// What opening a resolved path with CreateFile's access and disposition meets on a drive
// with a medium, which is write-protected: ERROR_WRITE_PROTECT for anything that writes or
// creates, the damage of the entry for a read; ERROR_SUCCESS on a host directory.
[[nodiscard]] WinError MediumOpenError(const ResolvedPath& resolved, std::uint32_t access, std::uint32_t disposition);

}  // namespace platform::kernel
