#include "platform/version/VersionBlock.h"

#include "platform/version/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace platform::version {

namespace {

constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr std::size_t FixedFileInfoSize = 52;
// No real resource has more children in one block; the cap bounds the work on hostile data.
constexpr int MaxChildren = 256;

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// One node of the tree: a length, a value length, (in the 32-bit layout) a type, a key,
// then the value and the children, each aligned to four bytes from the resource's start.
struct Block {
    std::size_t end = 0;
    std::string key;
    std::size_t valueStart = 0;
    std::size_t valueSize = 0;
    std::size_t childrenStart = 0;
};

std::optional<Block> ParseBlock(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t limit,
                                VersionLayout layout) {
    const bool wide = layout == VersionLayout::Wide32;
    const std::size_t headerSize = wide ? 6 : 4;
    if (start > limit || limit - start < headerSize) return std::nullopt;
    const std::size_t length = LoadU16(bytes.data() + start);
    const std::size_t valueLength = LoadU16(bytes.data() + start + 2);
    const std::uint16_t type = wide ? LoadU16(bytes.data() + start + 4) : 0;
    if (length < headerSize || length > limit - start) return std::nullopt;

    Block block;
    block.end = start + length;
    const std::size_t charSize = wide ? 2 : 1;
    std::size_t position = start + headerSize;
    for (;;) {
        if (block.end - position < charSize) return std::nullopt;
        const unsigned c = wide ? LoadU16(bytes.data() + position) : bytes[position];
        position += charSize;
        if (c == 0) break;
        // Only ASCII keys are ever looked for; anything else merely must not match.
        block.key += c < 0x80 ? static_cast<char>(c) : '?';
    }
    block.valueStart = std::min(Align4(position), block.end);
    // A text value of the 32-bit layout counts its length in characters.
    const std::size_t valueBytes = wide && type == 1 ? valueLength * 2 : valueLength;
    block.valueSize = std::min(valueBytes, block.end - block.valueStart);
    block.childrenStart = std::min(Align4(block.valueStart + valueBytes), block.end);
    return block;
}

// Calls visit for each well-formed child, in order, until it returns true; a damaged
// child ends the walk, since the ones after it cannot be found.
template <typename Visit>
bool ForEachChild(std::span<const std::uint8_t> bytes, const Block& parent, VersionLayout layout, Visit visit) {
    std::size_t position = parent.childrenStart;
    for (int count = 0; count < MaxChildren && position < parent.end; ++count) {
        auto child = ParseBlock(bytes, position, parent.end, layout);
        if (!child) return false;
        if (visit(*child)) return true;
        // A block is never shorter than its header, so the walk always moves on.
        position = Align4(child->end);
    }
    return false;
}

void ReadTranslation(std::span<const std::uint8_t> bytes, const Block& root, VersionLayout layout,
                     FileVersionInfo& info) {
    ForEachChild(bytes, root, layout, [&](const Block& child) {
        if (child.key != "VarFileInfo") return false;
        return ForEachChild(bytes, child, layout, [&](const Block& var) {
            if (var.key != "Translation" || var.valueSize < 4) return false;
            info.hasTranslation = true;
            info.language = LoadU16(bytes.data() + var.valueStart);
            info.codePage = LoadU16(bytes.data() + var.valueStart + 2);
            return true;
        });
    });
}

}  // namespace

std::optional<FileVersionInfo> ParseVersionBlock(std::span<const std::uint8_t> resource, VersionLayout layout) {
    auto root = ParseBlock(resource, 0, resource.size(), layout);
    if (!root || root->key != "VS_VERSION_INFO" || root->valueSize < FixedFileInfoSize) return std::nullopt;
    const std::uint8_t* fixed = resource.data() + root->valueStart;
    if (LoadU32(fixed) != VS_FFI_SIGNATURE) return std::nullopt;

    FileVersionInfo info;
    info.fileVersionMS = LoadU32(fixed + 8);
    info.fileVersionLS = LoadU32(fixed + 12);
    info.productVersionMS = LoadU32(fixed + 16);
    info.productVersionLS = LoadU32(fixed + 20);
    info.fileType = LoadU32(fixed + 36);
    info.fileSubtype = LoadU32(fixed + 40);
    ReadTranslation(resource, *root, layout, info);
    return info;
}

}  // namespace platform::version
