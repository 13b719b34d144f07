// A read-only reader of FAT12 and FAT16 disk images (floppies and small hard disks): the
// boot sector, the FAT chains, the directories with their long names and the volume label.
#pragma once

#include "platform/diskimage/ImageBytes.h"
#include "platform/kernel/WinError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::diskimage {

using kernel::Result;
using kernel::WinError;

struct FatVolume {
    std::string label;  // the label entry of the root, else the boot sector's; "" for none
    std::uint32_t serialNumber = 0;
    int fatBits = 12;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t totalClusters = 0;
};

struct FatEntry {
    std::string name;       // the long name where it is whole and fits code page 1252, else the short name
    std::string shortName;  // the 8.3 name the entry stores ("LONGFI~1.TXT")
    std::uint8_t attributes = 0;
    std::uint32_t firstCluster = 0;
    std::uint32_t size = 0;
    std::int64_t writeTime = 0;  // seconds since 1970 on the machine's clock (UTC)

    bool IsDirectory() const { return (attributes & 0x10) != 0; }
};

class FatImage {
public:
    // ERROR_NOT_DOS_DISK when the boot sector holds no FAT12/FAT16 layout, ERROR_SECTOR_NOT_FOUND
    // when the FAT or the root directory lies past the end of the image. The bytes must
    // outlive the reader.
    [[nodiscard]] static Result<std::unique_ptr<FatImage>> Open(const ImageBytes& bytes);

    const FatVolume& Volume() const { return volume_; }

    // The entries of a directory (nullptr: the root) in their order on the disk, without
    // ".", "..", deleted entries and the volume label. A chain that is broken, loops or
    // meets clusters already read gives ERROR_FILE_CORRUPT; clusters past the image's end
    // ERROR_SECTOR_NOT_FOUND.
    [[nodiscard]] Result<std::vector<FatEntry>> ReadDirectory(const FatEntry* directory);

    // Hands a file's bytes to sink in order (sink returns false to stop with ERROR_WRITE_FAULT).
    // Errors as for ReadDirectory; a chain shorter than the size is ERROR_FILE_CORRUPT.
    [[nodiscard]] WinError ReadFile(const FatEntry& file, const std::function<bool(const char*, std::size_t)>& sink);

private:
    explicit FatImage(const ImageBytes& bytes) : bytes_(&bytes) {}
    std::uint32_t NextCluster(std::uint32_t cluster) const;
    // The clusters of a chain, claimed; at most limit of them (0: up to its end).
    [[nodiscard]] WinError Chain(std::uint32_t first, std::uint32_t limit, std::vector<std::uint32_t>& clusters);
    std::uint64_t ClusterOffset(std::uint32_t cluster) const;
    void ParseDirectory(const std::vector<std::uint8_t>& raw, std::vector<FatEntry>& entries);

    const ImageBytes* bytes_;
    FatVolume volume_;
    std::vector<std::uint8_t> fat_;
    // Every cluster belongs to at most one file or directory: a second claim is a
    // cross-link or a loop. Claims last for the reader's life.
    std::vector<bool> claimed_;
    std::uint64_t rootOffset_ = 0;
    std::uint32_t rootEntries_ = 0;
    std::uint64_t dataOffset_ = 0;
    std::uint32_t clusterBytes_ = 0;
};

}  // namespace platform::diskimage
