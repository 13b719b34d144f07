/*
 * Answers questions about the disk under a path by cutting the path down to its root and asking
 * the system about that root. Failure is reported in the result, as an empty optional or -1, and
 * not as an error message.
 */
#include "engine/DiskQueries.h"

#include "platform/kernel/Volume.h"

namespace engine {

namespace kernel = platform::kernel;

namespace {
// The label buffer of the volume query: 15 characters and the terminating zero.
constexpr std::size_t kLabelBufferSize = 16;
}  // namespace

// For "\\srv\share\dir" the separators after the server and the share are found at 5 and 11, and
// the first 12 characters are the root. A share with nothing behind it is returned as given.
// "C:dir" gives "C:\".
std::optional<std::string> DriveRoot(std::string_view path) {
    if (path.starts_with("\\\\")) {
        const std::size_t share = path.find('\\', 2);
        const std::size_t end = share == std::string_view::npos ? share : path.find('\\', share + 1);
        if (end == std::string_view::npos) return std::string(path);
        return std::string(path.substr(0, end + 1));
    }
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2)) + "\\";
    return std::nullopt;
}

std::optional<std::string> VolumeLabel(std::string_view path) {
    const auto information = kernel::GetVolumeInformation(DriveRoot(path), kLabelBufferSize);
    if (!information) return std::nullopt;
    return information->label;
}

std::int32_t FreeKilobytes(std::string_view path) {
    const auto space = kernel::GetDiskFreeSpace(DriveRoot(path));
    if (!space) return -1;
    const std::uint32_t bytesPerCluster = space->bytesPerSector * space->sectorsPerCluster;
    // With clusters of whole kilobytes, 4096 bytes say, the count is just multiplied by 4.
    if (bytesPerCluster % 1024 == 0) return static_cast<std::int32_t>(space->freeClusters * (bytesPerCluster / 1024));
    // Smaller clusters need the product before the division, in 64 bits so that it is not cut: 3
    // clusters of 512 bytes are 1536 bytes, which gives 1.
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(space->freeClusters) * bytesPerCluster / 1024);
}

std::int32_t ClusterSize(const std::string& windowsPath) {
    const auto space = kernel::GetDiskFreeSpace(DriveRoot(windowsPath));
    if (!space) return -1;
    return static_cast<std::int32_t>(space->bytesPerSector * space->sectorsPerCluster);
}

}  // namespace engine
