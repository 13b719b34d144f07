// FAT12 images for tests, laid out as mkfs.fat lays out a small disk.
#include "tests/support/FatImageBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kRootEntries = 32;
// The boot sector is sector 0, and the two FAT copies follow in sectors 1 and 2.
constexpr std::uint64_t kFatOffset = kSector;
constexpr std::uint64_t kRootOffset = 3 * kSector;
// The root's 32 entries of 32 bytes fill sectors 3 and 4, so data starts at byte 2560, sector 5.
// That leaves 95 of the 100 sectors, clusters 2 to 96.
constexpr std::uint64_t kDataOffset = kRootOffset + kRootEntries * 32;

// Little-endian and byte by byte, so p needs no alignment. Higher bits of v are dropped, which
// Put32 relies on for its low half.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// "ONE.TXT" as the 11 bytes of a directory entry.
std::string Padded(const std::string& shortName) {
    // Without a dot the whole name is the base and the extension becomes three blanks. Longer
    // parts are cut to 8 and 3 characters.
    const std::size_t dot = shortName.find('.');
    std::string base = shortName.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : shortName.substr(dot + 1);
    base.resize(8, ' ');
    extension.resize(3, ' ');
    return base + extension;
}

}  // namespace

// The zero fill matters: a zero FAT entry marks a free cluster, and a zero first byte marks the
// free directory slot NextEntry looks for.
FatImageBuilder::FatImageBuilder() : bytes_(kTotalSectors * kSector, 0) {
    std::uint8_t* boot = bytes_.data();
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(boot + 3, "MSWIN4.1", 8);
    // From here to offset 22 the boot sector states the geometry a reader uses to find the FATs,
    // root and data. It must agree with the constants above, or the reader looks elsewhere than
    // this class writes.
    Put16(boot + 11, kSector);
    boot[13] = 1;
    Put16(boot + 14, 1);
    boot[16] = 2;
    Put16(boot + 17, kRootEntries);
    Put16(boot + 19, kTotalSectors);
    boot[21] = 0xF8;
    Put16(boot + 22, 1);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    // Entries 0 and 1 belong to no cluster: the first repeats the media byte 0xF8 in its low bits,
    // the second holds an end mark.
    SetFat(0, 0xFF8);
    SetFat(1, 0xFFF);
}

// Data clusters are numbered from 2, so cluster 3 lies at 2560 + 512 = 3072. Smaller numbers would
// wrap around; callers handle 0, the root or an empty file, themselves.
std::uint64_t FatImageBuilder::ClusterOffset(std::uint32_t cluster) const {
    return kDataOffset + static_cast<std::uint64_t>(cluster - 2) * kClusterBytes;
}

// Two 12-bit entries share three bytes, so the neighbour's half byte must be kept. Writing 0x123
// to entry 4 puts 0x23 in byte 6 and 1 in the low half of byte 7; to entry 5, 3 in the high half
// of byte 7 and 0x12 in byte 8. Both FAT copies get the value.
void FatImageBuilder::SetFat(std::uint32_t cluster, std::uint16_t value) {
    for (std::uint64_t fat : {kFatOffset, kFatOffset + kSector}) {
        std::uint8_t* p = bytes_.data() + fat + cluster * 3 / 2;
        if ((cluster & 1) != 0) {
            p[0] = static_cast<std::uint8_t>((p[0] & 0x0F) | ((value << 4) & 0xF0));
            p[1] = static_cast<std::uint8_t>(value >> 4);
        } else {
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
        }
    }
}

std::uint32_t FatImageBuilder::Allocate(std::uint32_t count) {
    const std::uint32_t first = nextCluster_;
    // Clusters are handed out in one run: three from cluster 2 give the chain 2 to 3, 3 to 4, and
    // 0xFFF at 4. This lets AddFile copy its content in one piece.
    for (std::uint32_t i = 0; i < count; ++i) SetFat(first + i, i + 1 == count ? 0xFFF : first + i + 1);
    nextCluster_ += count;
    return first;
}

std::uint8_t* FatImageBuilder::NextEntry(std::uint32_t directory) {
    const std::uint64_t start = directory == 0 ? kRootOffset : ClusterOffset(directory);
    // A subdirectory is one cluster of 16 slots, two of them taken by "." and "..". It never
    // grows: an entry too many throws.
    const std::uint32_t slots = directory == 0 ? kRootEntries : kClusterBytes / 32;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        std::uint8_t* entry = bytes_.data() + start + slot * 32;
        if (entry[0] == 0) return entry;
    }
    throw std::logic_error("directory full");
}

std::uint8_t* FatImageBuilder::WriteEntry(std::uint32_t directory, const std::string& shortName,
                                          std::uint8_t attributes, std::uint32_t cluster, std::uint32_t size) {
    std::uint8_t* entry = NextEntry(directory);
    std::memcpy(entry, Padded(shortName).data(), 11);
    entry[11] = attributes;
    // Hours start at bit 11 and minutes at bit 5, giving 0x63C0; the date below counts years from
    // 1980. Fixed values keep images the same from run to run.
    Put16(entry + 22, (12 << 11) | (30 << 5));                // 12:30:00
    Put16(entry + 24, ((1997 - 1980) << 9) | (6 << 5) | 16);  // 1997-06-16
    Put16(entry + 26, cluster);
    Put32(entry + 28, size);
    // This points into bytes_, so resizing the vector through Bytes() would leave it dangling.
    lastEntry_ = entry;
    return entry;
}

std::uint32_t FatImageBuilder::AddFile(std::uint32_t directory, const std::string& shortName,
                                       const std::string& content, std::uint8_t attributes) {
    // Rounds up: 512 bytes take one cluster, 513 take two, and an empty file takes none and keeps
    // first cluster 0.
    const auto clusters = static_cast<std::uint32_t>((content.size() + kClusterBytes - 1) / kClusterBytes);
    const std::uint32_t first = clusters == 0 ? 0 : Allocate(clusters);
    if (clusters != 0) std::memcpy(bytes_.data() + ClusterOffset(first), content.data(), content.size());
    WriteEntry(directory, shortName, attributes, first, static_cast<std::uint32_t>(content.size()));
    return first;
}

std::uint32_t FatImageBuilder::AddDirectory(std::uint32_t directory, const std::string& shortName) {
    const std::uint32_t cluster = Allocate(1);
    std::uint8_t* self = bytes_.data() + ClusterOffset(cluster);
    std::memcpy(self, ".          ", 11);
    self[11] = 0x10;
    Put16(self + 26, cluster);
    std::memcpy(self + 32, "..         ", 11);
    self[32 + 11] = 0x10;
    // The parent's cluster, which is 0 when the parent is the root, as FAT expects.
    Put16(self + 32 + 26, directory);
    // Written last, so the SetLastEntry methods change the entry in the parent. FAT keeps size 0
    // for directories.
    WriteEntry(directory, shortName, 0x10, cluster, 0);
    return cluster;
}

void FatImageBuilder::AddLongNameEntries(std::uint32_t directory, const std::string& longName,
                                         const std::string& shortName) {
    const std::string padded = Padded(shortName);
    std::uint8_t sum = 0;
    // Rotates the sum right by one bit and adds the next of the 11 bytes. Readers use it to match
    // long entries to their short one, so both must be given the same short name.
    for (char c : padded) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<std::uint8_t>(c));
    // Each entry holds 13 characters: a name of 20 gives 33 / 13 = 2 parts.
    const std::size_t parts = (longName.size() + 13) / 13;
    // The places of the 13 characters go around the attribute, type and checksum bytes at 11 to 13
    // and the cluster field at 26.
    static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    // The highest part is stored first and carries the 0x40 mark; part 1 ends up right before the
    // short entry.
    for (std::size_t part = parts; part >= 1; --part) {
        std::uint8_t* entry = NextEntry(directory);
        entry[0] = static_cast<std::uint8_t>(part | (part == parts ? 0x40 : 0));
        entry[11] = 0x0F;
        entry[13] = sum;
        for (int i = 0; i < 13; ++i) {
            const std::size_t at = (part - 1) * 13 + static_cast<std::size_t>(i);
            // After the name comes one 0, then 0xFFFF up to the end of the entry.
            const std::uint32_t c = at < longName.size()    ? static_cast<std::uint8_t>(longName[at])
                                    : at == longName.size() ? 0
                                                            : 0xFFFF;
            Put16(entry + kOffsets[i], c);
        }
    }
}

std::uint32_t FatImageBuilder::AddLongNamedFile(std::uint32_t directory, const std::string& longName,
                                                const std::string& shortName, const std::string& content) {
    // The short entry must take the very next slot, so nothing may be added to this directory
    // between the two calls.
    AddLongNameEntries(directory, longName, shortName);
    return AddFile(directory, shortName, content);
}

std::uint32_t FatImageBuilder::AddLongNamedDirectory(std::uint32_t directory, const std::string& longName,
                                                     const std::string& shortName) {
    AddLongNameEntries(directory, longName, shortName);
    return AddDirectory(directory, shortName);
}

void FatImageBuilder::SetRootLabel(const std::string& label) {
    std::string padded = label;
    padded.resize(11, ' ');
    // The label is one plain run of 11 characters without a dot rule, so Padded is not used.
    // lastEntry_ stays on the file or directory written before.
    std::uint8_t* entry = NextEntry(0);
    std::memcpy(entry, padded.data(), 11);
    entry[11] = 0x08;
}

void FatImageBuilder::SetBootLabel(const std::string& label, std::uint32_t serialNumber) {
    std::string padded = label;
    padded.resize(11, ' ');
    // The mark 0x29 tells readers that the serial number and label fields after it are present.
    bytes_[38] = 0x29;
    Put32(bytes_.data() + 39, serialNumber);
    std::memcpy(bytes_.data() + 43, padded.data(), 11);
}

// Needs an entry written earlier, since lastEntry_ starts as null. The FAT chain is left alone, so
// entry and chain can be made to disagree.
void FatImageBuilder::SetLastEntryCluster(std::uint32_t cluster) { Put16(lastEntry_ + 26, cluster); }
void FatImageBuilder::SetLastEntrySize(std::uint32_t size) { Put32(lastEntry_ + 28, size); }

}  // namespace test_support
