// The host's disk-space query behind GetDiskFreeSpace, replaceable so that tests can
// play disks of any size and cluster layout.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform::kernel {

struct HostDiskSpace {
    std::uint64_t fragmentSize = 0;     // statvfs f_frsize
    std::uint64_t availableBlocks = 0;  // f_bavail, in fragments
    std::uint64_t totalBlocks = 0;      // f_blocks, in fragments
};

// Fills the space of the file system holding a host directory; returns 0 or an errno value.
using HostDiskSpaceQuery = int (*)(const std::filesystem::path& directory, HostDiskSpace& space);

// Installs a query (nullptr: statvfs again) and returns the one it replaces.
HostDiskSpaceQuery SetHostDiskSpaceQuery(HostDiskSpaceQuery query);

}  // namespace platform::kernel
