// Small FAT12 images made byte by byte, so that tests can damage exactly the part they test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// 512-byte sectors, one per cluster, two FATs of one sector, a root of 32 entries.
class FatImageBuilder {
public:
    static constexpr std::uint32_t kTotalSectors = 100;
    static constexpr std::uint32_t kClusterBytes = 512;

    FatImageBuilder();

    // A file or directory in the root (directory 0) or in the directory whose first cluster
    // is given; returns the file's first cluster (0 for an empty file). Names are 8.3, upper case.
    std::uint32_t AddFile(std::uint32_t directory, const std::string& shortName, const std::string& content,
                          std::uint8_t attributes = 0x20);
    std::uint32_t AddDirectory(std::uint32_t directory, const std::string& shortName);
    // A file or directory whose long name goes in entries before its short one.
    std::uint32_t AddLongNamedFile(std::uint32_t directory, const std::string& longName, const std::string& shortName,
                                   const std::string& content);
    std::uint32_t AddLongNamedDirectory(std::uint32_t directory, const std::string& longName,
                                        const std::string& shortName);
    // The label entry of the root, and the label and serial number of the boot sector.
    void SetRootLabel(const std::string& label);
    void SetBootLabel(const std::string& label, std::uint32_t serialNumber);

    void SetFat(std::uint32_t cluster, std::uint16_t value);
    // The last directory entry written: its first cluster and its size, for damage.
    void SetLastEntryCluster(std::uint32_t cluster);
    void SetLastEntrySize(std::uint32_t size);

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    void AddLongNameEntries(std::uint32_t directory, const std::string& longName, const std::string& shortName);
    std::uint8_t* NextEntry(std::uint32_t directory);
    std::uint8_t* WriteEntry(std::uint32_t directory, const std::string& shortName, std::uint8_t attributes,
                             std::uint32_t cluster, std::uint32_t size);
    std::uint32_t Allocate(std::uint32_t count);
    std::uint64_t ClusterOffset(std::uint32_t cluster) const;

    std::vector<std::uint8_t> bytes_;
    std::uint32_t nextCluster_ = 2;
    std::uint8_t* lastEntry_ = nullptr;
};

}  // namespace test_support
