#include "platform/version/PeResources.h"

#include "platform/version/LittleEndian.h"

#include <algorithm>
#include <vector>

namespace platform::version {

namespace {

constexpr std::uint16_t IMAGE_NT_OPTIONAL_HDR32_MAGIC = 0x10B;
constexpr std::uint16_t IMAGE_NT_OPTIONAL_HDR64_MAGIC = 0x20B;
constexpr std::uint32_t IMAGE_DIRECTORY_ENTRY_RESOURCE = 2;
constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint32_t HighBit = 0x80000000u;
constexpr std::size_t CoffHeaderSize = 20;
constexpr std::size_t SectionHeaderSize = 40;
constexpr std::size_t DirectoryHeaderSize = 16;
constexpr std::size_t DirectoryEntrySize = 8;
constexpr std::size_t DataEntrySize = 16;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t mappedSize = 0;
    std::uint32_t rawOffset = 0;
};

// Where an RVA's bytes lie in the file and how many of the section's bytes follow it.
struct FileSpan {
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
};

class PeImage {
public:
    explicit PeImage(const ByteSource& image) : image_(image) {}

    // Reads the headers; false when they are damaged or there is no resource directory.
    bool Load(std::uint64_t peOffset);
    std::optional<ResourceRange> FindVersion() const;

private:
    std::optional<FileSpan> Map(std::uint64_t rva) const;
    // The entry of a directory that the test picks; nullopt when the directory is damaged
    // or holds none.
    template <typename Pick>
    std::optional<std::uint32_t> FindEntry(std::uint32_t directoryOffset, Pick pick) const;

    const ByteSource& image_;
    std::vector<Section> sections_;
    std::uint32_t resourceRva_ = 0;
    std::uint64_t resourceSize_ = 0;
};

bool PeImage::Load(std::uint64_t peOffset) {
    std::uint8_t header[4 + CoffHeaderSize];
    if (!image_.ReadAt(peOffset, header, sizeof header) || LoadU32(header) != 0x00004550u) return false;
    const std::uint16_t sectionCount = LoadU16(header + 4 + 2);
    const std::uint16_t optionalSize = LoadU16(header + 4 + 16);
    const std::uint64_t optionalOffset = peOffset + sizeof header;

    auto magic = image_.ReadU16(optionalOffset);
    if (!magic) return false;
    std::uint32_t countField;
    std::uint32_t directories;
    if (*magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        countField = 92;
        directories = 96;
    } else if (*magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        countField = 108;
        directories = 112;
    } else {
        return false;
    }
    const std::uint32_t resourceDirectory = directories + IMAGE_DIRECTORY_ENTRY_RESOURCE * DirectoryEntrySize;
    if (optionalSize < resourceDirectory + DirectoryEntrySize) return false;
    auto count = image_.ReadU32(optionalOffset + countField);
    auto rva = image_.ReadU32(optionalOffset + resourceDirectory);
    auto size = image_.ReadU32(optionalOffset + resourceDirectory + 4);
    if (!count || !rva || !size || *count <= IMAGE_DIRECTORY_ENTRY_RESOURCE || *rva == 0 || *size == 0) return false;
    resourceRva_ = *rva;
    resourceSize_ = *size;

    // A section count that the file cannot hold is damage, not a reason to allocate.
    const std::uint64_t tableOffset = optionalOffset + optionalSize;
    const std::uint64_t tableSize = static_cast<std::uint64_t>(sectionCount) * SectionHeaderSize;
    if (!image_.Contains(tableOffset, tableSize)) return false;
    std::vector<std::uint8_t> table(tableSize);
    if (!image_.ReadAt(tableOffset, table.data(), table.size())) return false;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* entry = table.data() + i * SectionHeaderSize;
        const std::uint32_t virtualSize = LoadU32(entry + 8);
        const std::uint32_t rawSize = LoadU32(entry + 16);
        Section section;
        section.virtualAddress = LoadU32(entry + 12);
        // Bytes past the virtual size are not part of the loaded section; linkers that
        // leave the virtual size 0 mean the raw size.
        section.mappedSize = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
        section.rawOffset = LoadU32(entry + 20);
        sections_.push_back(section);
    }
    return true;
}

std::optional<FileSpan> PeImage::Map(std::uint64_t rva) const {
    // The sum of the directory's RVA and an offset in it may pass 4 GiB; no section lies there.
    for (const Section& section : sections_) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.mappedSize) {
            const std::uint64_t delta = rva - section.virtualAddress;
            return FileSpan{section.rawOffset + delta, section.mappedSize - delta};
        }
    }
    return std::nullopt;
}

template <typename Pick>
std::optional<std::uint32_t> PeImage::FindEntry(std::uint32_t directoryOffset, Pick pick) const {
    // Offsets inside the resource directory are relative to its start and stay below
    // its declared size.
    if (directoryOffset >= resourceSize_ || resourceSize_ - directoryOffset < DirectoryHeaderSize) return std::nullopt;
    auto directory = Map(static_cast<std::uint64_t>(resourceRva_) + directoryOffset);
    if (!directory || directory->available < DirectoryHeaderSize) return std::nullopt;
    std::uint8_t header[DirectoryHeaderSize];
    if (!image_.ReadAt(directory->offset, header, sizeof header)) return std::nullopt;
    const std::uint64_t entries = static_cast<std::uint64_t>(LoadU16(header + 12)) + LoadU16(header + 14);
    const std::uint64_t bytes = entries * DirectoryEntrySize;
    if (bytes > directory->available - DirectoryHeaderSize ||
        bytes > resourceSize_ - directoryOffset - DirectoryHeaderSize)
        return std::nullopt;
    std::vector<std::uint8_t> table(bytes);
    if (!image_.ReadAt(directory->offset + DirectoryHeaderSize, table.data(), table.size())) return std::nullopt;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = table.data() + i * DirectoryEntrySize;
        if (pick(LoadU32(entry))) return LoadU32(entry + 4);
    }
    return std::nullopt;
}

std::optional<ResourceRange> PeImage::FindVersion() const {
    // Type, then name, then language: the first two levels lead to directories, the
    // third to a data entry.
    auto types = FindEntry(0, [](std::uint32_t name) { return name == RT_VERSION; });
    if (!types || (*types & HighBit) == 0) return std::nullopt;
    auto names = FindEntry(*types & ~HighBit, [](std::uint32_t) { return true; });
    if (!names || (*names & HighBit) == 0) return std::nullopt;
    auto languages = FindEntry(*names & ~HighBit, [](std::uint32_t) { return true; });
    if (!languages || (*languages & HighBit) != 0) return std::nullopt;

    const std::uint32_t dataEntryOffset = *languages;
    if (dataEntryOffset >= resourceSize_ || resourceSize_ - dataEntryOffset < DataEntrySize) return std::nullopt;
    auto dataEntry = Map(static_cast<std::uint64_t>(resourceRva_) + dataEntryOffset);
    if (!dataEntry || dataEntry->available < DataEntrySize) return std::nullopt;
    std::uint8_t entry[DataEntrySize];
    if (!image_.ReadAt(dataEntry->offset, entry, sizeof entry)) return std::nullopt;
    // The data entry holds an RVA, not an offset from the directory.
    auto data = Map(LoadU32(entry));
    const std::uint32_t size = std::min(LoadU32(entry + 4), MaxVersionResourceSize);
    if (!data || size == 0 || data->available < size || !image_.Contains(data->offset, size)) return std::nullopt;
    return ResourceRange{data->offset, size};
}

}  // namespace

std::optional<ResourceRange> FindPeVersionResource(const ByteSource& image, std::uint64_t peOffset) {
    PeImage pe(image);
    if (!pe.Load(peOffset)) return std::nullopt;
    return pe.FindVersion();
}

}  // namespace platform::version
