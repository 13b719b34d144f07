// What the engine asks about the disk a Windows path lies on: its root, label, free space
// and cluster size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// "\\srv\share\", "C:\", or none for a path without a root.
std::optional<std::string> DriveRoot(std::string_view path);
// The volume label of the path's disk (at most 15 characters), none when it cannot be read.
std::optional<std::string> VolumeLabel(std::string_view path);
// Free kilobytes of the path's disk, -1 when the disk cannot be queried.
std::int32_t FreeKilobytes(std::string_view path);
// Bytes per cluster of the path's disk, -1 when the disk cannot be queried.
std::int32_t ClusterSize(const std::string& windowsPath);

}  // namespace engine
