#include "platform/version/NeResources.h"

#include <algorithm>

namespace platform::version {

namespace {

constexpr std::uint16_t NeSignature = 0x454E;  // "NE"
constexpr std::uint16_t VersionTypeId = 0x8010;
constexpr std::uint64_t TypeInfoSize = 8;
constexpr std::uint64_t NameInfoSize = 12;
// Far more types than any real module has; the cap bounds the work on hostile tables.
constexpr int MaxTypes = 1024;
// Shifts beyond this would put resources past anything a 16-bit loader could address.
constexpr std::uint16_t MaxAlignShift = 24;

}  // namespace

std::optional<ResourceRange> FindNeVersionResource(const ByteSource& image, std::uint64_t neOffset) {
    auto signature = image.ReadU16(neOffset);
    auto tableOffset = image.ReadU16(neOffset + 0x24);
    auto residentNamesOffset = image.ReadU16(neOffset + 0x26);
    if (!signature || *signature != NeSignature || !tableOffset || !residentNamesOffset) return std::nullopt;
    // The linker writes the same offset for both tables when a module has no resources.
    if (*tableOffset == 0 || *tableOffset == *residentNamesOffset) return std::nullopt;
    const std::uint64_t table = neOffset + *tableOffset;
    // The resident-name table follows the resource table and so ends it.
    const std::uint64_t tableEnd = *residentNamesOffset > *tableOffset ? neOffset + *residentNamesOffset : image.Size();

    auto alignShift = image.ReadU16(table);
    if (!alignShift || *alignShift > MaxAlignShift) return std::nullopt;
    std::uint64_t position = table + 2;
    for (int types = 0; types < MaxTypes; ++types) {
        if (position + 2 > tableEnd) return std::nullopt;
        auto typeId = image.ReadU16(position);
        if (!typeId || *typeId == 0) return std::nullopt;
        auto count = image.ReadU16(position + 2);
        if (!count) return std::nullopt;
        const std::uint64_t names = position + TypeInfoSize;
        if (*typeId == VersionTypeId && *count > 0) {
            auto offset = image.ReadU16(names);
            auto length = image.ReadU16(names + 2);
            if (!offset || !length || names + NameInfoSize > tableEnd) return std::nullopt;
            const std::uint64_t start = static_cast<std::uint64_t>(*offset) << *alignShift;
            // The length is rounded up to the alignment, so it may reach past the end of
            // the file by less than one alignment unit; the root block's own length counts.
            const std::uint64_t declared = static_cast<std::uint64_t>(*length) << *alignShift;
            if (start == 0 || declared == 0 || start >= image.Size()) return std::nullopt;
            const std::uint64_t size =
                std::min({declared, image.Size() - start, static_cast<std::uint64_t>(MaxVersionResourceSize)});
            return ResourceRange{start, static_cast<std::uint32_t>(size)};
        }
        position = names + NameInfoSize * *count;
    }
    return std::nullopt;
}

}  // namespace platform::version
