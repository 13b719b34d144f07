// FAT12/FAT16 images: boot sector, chains and directories, every read checked against
// the image's end and every chain against loops and cross-links.
#include "platform/diskimage/FatImage.h"

#include "platform/kernel/CodePage.h"
#include "platform/kernel/FileTime.h"
#include "platform/kernel/WindowsName.h"

#include <algorithm>
#include <array>

namespace platform::diskimage {

using kernel::ERROR_FILE_CORRUPT;
using kernel::ERROR_NOT_DOS_DISK;
using kernel::ERROR_SECTOR_NOT_FOUND;
using kernel::ERROR_SUCCESS;
using kernel::ERROR_WRITE_FAULT;
using kernel::Result;
using kernel::WinError;

namespace {

constexpr std::uint8_t kAttributeVolume = 0x08;
constexpr std::uint8_t kAttributeLongName = 0x0F;
constexpr std::size_t kEntrySize = 32;
// The system refuses directories past 65,536 entries (2 MiB).
constexpr std::uint32_t kMaxDirectoryBytes = 65536 * kEntrySize;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

std::string TrimBlanks(std::string text) {
    const std::size_t keep = text.find_last_not_of(' ');
    text.resize(keep == std::string::npos ? 0 : keep + 1);
    return text;
}

// The 8.3 name of a directory entry, with the lower-case flags that Windows NT keeps in byte 12.
std::string ShortName(const std::uint8_t* entry) {
    std::string base(reinterpret_cast<const char*>(entry), 8);
    std::string extension(reinterpret_cast<const char*>(entry + 8), 3);
    // 0xE5 marks a deleted entry, so a name that begins with that byte is stored as 0x05.
    if (static_cast<std::uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(0xE5);
    base = TrimBlanks(base);
    extension = TrimBlanks(extension);
    auto lower = [](std::string& text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    };
    if ((entry[12] & 0x08) != 0) lower(base);
    if ((entry[12] & 0x10) != 0) lower(extension);
    return extension.empty() ? base : base + "." + extension;
}

std::uint8_t ShortNameChecksum(const std::uint8_t* entry) {
    std::uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    return sum;
}

// The long name being gathered from the entries before a short one: they come last part
// first, each with its sequence number and the checksum of the short name they belong to.
class LongNameParts {
public:
    void Reset() { expected_ = 0; }
    void Add(const std::uint8_t* entry) {
        const int sequence = entry[0] & 0x1F;
        if ((entry[0] & 0x40) != 0) {
            if (sequence == 0 || sequence > 20) return Reset();
            count_ = sequence;
            checksum_ = entry[13];
            characters_.assign(static_cast<std::size_t>(count_) * 13, 0xFFFF);
        } else if (expected_ == 0 || sequence != expected_ || entry[13] != checksum_) {
            return Reset();
        }
        static constexpr std::array<int, 13> kOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (std::size_t i = 0; i < kOffsets.size(); ++i)
            characters_[static_cast<std::size_t>(sequence - 1) * 13 + i] = Le16(entry + kOffsets[i]);
        expected_ = sequence - 1;
    }
    // The long name for the short entry, or "" when the parts are incomplete, belong to
    // another name or hold a character that code page 1252 does not have.
    std::string Take(const std::uint8_t* shortEntry) {
        const bool whole = expected_ == 0 && count_ > 0 && checksum_ == ShortNameChecksum(shortEntry);
        std::string name;
        if (whole) {
            std::u32string text;
            for (std::uint16_t c : characters_) {
                if (c == 0) break;
                if (c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return Finish();
                text.push_back(c);
            }
            name = kernel::EncodeCp1252(text);
            if (kernel::DecodeCp1252(name) != text) name.clear();
        }
        Finish();
        return name;
    }

private:
    std::string Finish() {
        count_ = 0;
        expected_ = 0;
        return {};
    }
    int count_ = 0;
    int expected_ = 0;
    std::uint8_t checksum_ = 0;
    std::vector<std::uint16_t> characters_;
};

std::int64_t WriteTimeOf(const std::uint8_t* entry) {
    kernel::FileTime time;
    if (!kernel::DosDateTimeToFileTime(Le16(entry + 24), Le16(entry + 22), time)) return 315532800;  // 1980-01-01
    return static_cast<std::int64_t>(kernel::UnixFromFileTime(time));
}

}  // namespace

Result<std::unique_ptr<FatImage>> FatImage::Open(const ImageBytes& bytes) {
    using R = Result<std::unique_ptr<FatImage>>;
    std::array<std::uint8_t, 512> boot{};
    if (!bytes.Read(0, boot.data(), boot.size())) return R::Failure(ERROR_NOT_DOS_DISK);
    const std::uint32_t bytesPerSector = Le16(&boot[11]);
    const std::uint32_t sectorsPerCluster = boot[13];
    const std::uint32_t reservedSectors = Le16(&boot[14]);
    const std::uint32_t fatCount = boot[16];
    const std::uint32_t rootEntries = Le16(&boot[17]);
    const std::uint32_t totalSectors = Le16(&boot[19]) != 0 ? Le16(&boot[19]) : Le32(&boot[32]);
    const std::uint32_t sectorsPerFat = Le16(&boot[22]);
    if (bytesPerSector < 512 || bytesPerSector > 4096 || !IsPowerOfTwo(bytesPerSector) ||
        !IsPowerOfTwo(sectorsPerCluster) || reservedSectors == 0 || fatCount == 0 || fatCount > 4 || rootEntries == 0 ||
        sectorsPerFat == 0 || totalSectors == 0)
        return R::Failure(ERROR_NOT_DOS_DISK);

    const std::uint64_t rootSectors =
        (static_cast<std::uint64_t>(rootEntries) * kEntrySize + bytesPerSector - 1) / bytesPerSector;
    const std::uint64_t metaSectors =
        reservedSectors + static_cast<std::uint64_t>(fatCount) * sectorsPerFat + rootSectors;
    if (metaSectors >= totalSectors) return R::Failure(ERROR_NOT_DOS_DISK);
    const std::uint64_t clusterCount = (totalSectors - metaSectors) / sectorsPerCluster;
    // The cluster count alone decides the FAT's width; from 65,525 on it is FAT32, which
    // the disks of this era do not use.
    if (clusterCount == 0 || clusterCount >= 65525) return R::Failure(ERROR_NOT_DOS_DISK);

    std::unique_ptr<FatImage> owned(new FatImage(bytes));
    FatImage& image = *owned;
    FatVolume& volume = image.volume_;
    volume.fatBits = clusterCount < 4085 ? 12 : 16;
    volume.bytesPerSector = bytesPerSector;
    volume.sectorsPerCluster = sectorsPerCluster;
    volume.totalClusters = static_cast<std::uint32_t>(clusterCount);
    // The extended boot record (signature 0x29) carries the serial number and a label.
    if (boot[38] == 0x29) {
        volume.serialNumber = Le32(&boot[39]);
        const std::string label = TrimBlanks(std::string(reinterpret_cast<const char*>(&boot[43]), 11));
        if (label != "NO NAME") volume.label = label;
    }

    const std::uint64_t fatOffset = static_cast<std::uint64_t>(reservedSectors) * bytesPerSector;
    const std::uint64_t fatBytes = static_cast<std::uint64_t>(sectorsPerFat) * bytesPerSector;
    image.rootOffset_ = fatOffset + fatBytes * fatCount;
    image.rootEntries_ = rootEntries;
    image.dataOffset_ = image.rootOffset_ + rootSectors * bytesPerSector;
    image.clusterBytes_ = bytesPerSector * sectorsPerCluster;
    if (!bytes.Contains(fatOffset, fatBytes) || !bytes.Contains(image.rootOffset_, rootSectors * bytesPerSector))
        return R::Failure(ERROR_SECTOR_NOT_FOUND);
    image.fat_.resize(fatBytes);
    if (!bytes.Read(fatOffset, image.fat_.data(), image.fat_.size())) return R::Failure(ERROR_SECTOR_NOT_FOUND);
    // Clusters that the FAT has no entry for cannot be part of any chain.
    const std::uint64_t fatEntries = fatBytes * 8 / static_cast<std::uint64_t>(volume.fatBits);
    image.claimed_.assign(static_cast<std::size_t>(std::min<std::uint64_t>(clusterCount + 2, fatEntries)), false);

    // The root's label entry wins over the boot sector's copy, as the system reads it.
    std::vector<std::uint8_t> root(static_cast<std::size_t>(rootEntries) * kEntrySize);
    if (!bytes.Read(image.rootOffset_, root.data(), root.size())) return R::Failure(ERROR_SECTOR_NOT_FOUND);
    for (std::size_t offset = 0; offset < root.size() && root[offset] != 0; offset += kEntrySize) {
        const std::uint8_t* entry = &root[offset];
        if (entry[0] != 0xE5 && entry[11] != kAttributeLongName && (entry[11] & kAttributeVolume) != 0) {
            volume.label = TrimBlanks(std::string(reinterpret_cast<const char*>(entry), 11));
            break;
        }
    }
    return owned;
}

std::uint32_t FatImage::NextCluster(std::uint32_t cluster) const {
    if (volume_.fatBits == 16) {
        const std::size_t at = static_cast<std::size_t>(cluster) * 2;
        return at + 1 < fat_.size() ? Le16(&fat_[at]) : 0xFFF7;
    }
    const std::size_t at = static_cast<std::size_t>(cluster) * 3 / 2;
    if (at + 1 >= fat_.size()) return 0xFF7;
    const std::uint16_t pair = Le16(&fat_[at]);
    return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
}

std::uint64_t FatImage::ClusterOffset(std::uint32_t cluster) const {
    return dataOffset_ + static_cast<std::uint64_t>(cluster - 2) * clusterBytes_;
}

WinError FatImage::Chain(std::uint32_t first, std::uint32_t limit, std::vector<std::uint32_t>& clusters) {
    const std::uint32_t endOfChain = volume_.fatBits == 16 ? 0xFFF8 : 0xFF8;
    const std::uint32_t badCluster = endOfChain - 1;
    std::uint32_t cluster = first;
    while (limit == 0 || clusters.size() < limit) {
        // Reserved clusters, clusters the FAT does not cover and clusters of another chain
        // (or of this one: a loop) belong to no file.
        if (cluster < 2 || cluster >= claimed_.size() || claimed_[cluster]) return ERROR_FILE_CORRUPT;
        const std::uint32_t next = NextCluster(cluster);
        // A cluster marked free or bad in the FAT is not part of any chain either.
        if (next == 0 || next == 1 || next == badCluster) return ERROR_FILE_CORRUPT;
        if (!bytes_->Contains(ClusterOffset(cluster), clusterBytes_)) return ERROR_SECTOR_NOT_FOUND;
        claimed_[cluster] = true;
        clusters.push_back(cluster);
        if (next >= endOfChain) break;
        cluster = next;
    }
    return ERROR_SUCCESS;
}

Result<std::vector<FatEntry>> FatImage::ReadDirectory(const FatEntry* directory) {
    using R = Result<std::vector<FatEntry>>;
    std::vector<std::uint8_t> raw;
    if (directory == nullptr) {
        raw.resize(static_cast<std::size_t>(rootEntries_) * kEntrySize);
        if (!bytes_->Read(rootOffset_, raw.data(), raw.size())) return R::Failure(ERROR_SECTOR_NOT_FOUND);
    } else {
        std::vector<std::uint32_t> clusters;
        if (WinError error = Chain(directory->firstCluster, kMaxDirectoryBytes / clusterBytes_ + 1, clusters))
            return R::Failure(error);
        raw.resize(clusters.size() * clusterBytes_);
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            if (!bytes_->Read(ClusterOffset(clusters[i]), raw.data() + i * clusterBytes_, clusterBytes_))
                return R::Failure(ERROR_SECTOR_NOT_FOUND);
        }
    }
    std::vector<FatEntry> entries;
    ParseDirectory(raw, entries);
    return entries;
}

void FatImage::ParseDirectory(const std::vector<std::uint8_t>& raw, std::vector<FatEntry>& entries) {
    LongNameParts longName;
    for (std::size_t offset = 0; offset + kEntrySize <= raw.size(); offset += kEntrySize) {
        const std::uint8_t* entry = &raw[offset];
        if (entry[0] == 0x00) break;  // the end of the directory
        if (entry[0] == 0xE5) {
            longName.Reset();
            continue;
        }
        const std::uint8_t attributes = entry[11];
        if (attributes == kAttributeLongName) {
            longName.Add(entry);
            continue;
        }
        std::string name = longName.Take(entry);
        if ((attributes & kAttributeVolume) != 0) continue;
        const std::string shortName = ShortName(entry);
        if (shortName == "." || shortName == "..") continue;
        if (name.empty() || !kernel::IsPlainFileName(name)) name = shortName;
        // A name the system could not have written (a damaged entry) is nothing to read.
        if (!kernel::IsPlainFileName(name)) continue;
        FatEntry found;
        found.name = std::move(name);
        found.shortName = shortName;
        found.attributes = attributes & 0x37;
        found.firstCluster = Le16(entry + 26);
        found.size = found.IsDirectory() ? 0 : Le32(entry + 28);
        found.writeTime = WriteTimeOf(entry);
        entries.push_back(std::move(found));
    }
}

WinError FatImage::ReadFile(const FatEntry& file, const std::function<bool(const char*, std::size_t)>& sink) {
    if (file.size == 0) return ERROR_SUCCESS;
    const std::uint32_t needed =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(file.size) + clusterBytes_ - 1) / clusterBytes_);
    std::vector<std::uint32_t> clusters;
    if (WinError error = Chain(file.firstCluster, needed, clusters)) return error;
    if (clusters.size() < needed) return ERROR_FILE_CORRUPT;
    std::vector<char> buffer(clusterBytes_);
    std::uint64_t left = file.size;
    for (std::uint32_t cluster : clusters) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, clusterBytes_));
        if (!bytes_->Read(ClusterOffset(cluster), buffer.data(), take)) return ERROR_SECTOR_NOT_FOUND;
        if (!sink(buffer.data(), take)) return ERROR_WRITE_FAULT;
        left -= take;
    }
    return ERROR_SUCCESS;
}

}  // namespace platform::diskimage
