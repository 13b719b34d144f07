/*
 * Finds and parses the version resource of an image by following its headers. The MZ header leads
 * to the new header, whose signature picks both the PE or NE resource search and the matching
 * block layout. The bytes found are copied out and handed to the block parser. The file variant
 * only opens the file and runs the same steps on it.
 */
#include "platform/version/VersionResource.h"

#include "platform/kernel/File.h"
#include "platform/version/FileByteSource.h"
#include "platform/version/NeResources.h"
#include "platform/version/PeResources.h"
#include "platform/version/VersionBlock.h"

#include <utility>
#include <vector>

namespace platform::version {

namespace {

// The two letters read as a little-endian number: "M" (0x4D) comes first in the file and is the
// low byte.
constexpr std::uint16_t MzSignature = 0x5A4D;   // "MZ"
constexpr std::uint16_t NeSignature = 0x454E;   // "NE"
constexpr std::uint16_t PeSignature = 0x4550;   // "PE", followed by two zero bytes
constexpr std::uint64_t NewHeaderField = 0x3C;  // e_lfanew

}  // namespace

std::optional<FileVersionInfo> ReadVersionResource(const ByteSource& image) {
    auto mz = image.ReadU16(0);
    auto newHeader = image.ReadU32(NewHeaderField);
    if (!mz || *mz != MzSignature || !newHeader) return std::nullopt;
    auto signature = image.ReadU16(*newHeader);
    if (!signature) return std::nullopt;

    std::optional<ResourceRange> range;
    VersionLayout layout;
    if (*signature == PeSignature) {
        range = FindPeVersionResource(image, *newHeader);
        layout = VersionLayout::Wide32;
    } else if (*signature == NeSignature) {
        range = FindNeVersionResource(image, *newHeader);
        layout = VersionLayout::Narrow16;
    } else {
        return std::nullopt;
    }
    if (!range) return std::nullopt;
    std::vector<std::uint8_t> resource(range->size);
    if (!image.ReadAt(range->offset, resource.data(), resource.size())) return std::nullopt;
    return ParseVersionBlock(resource, layout);
}

kernel::Result<std::optional<FileVersionInfo>> ReadFileVersion(const std::string& windowsPath) {
    auto file = kernel::File::Create(windowsPath, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!file) return kernel::Result<std::optional<FileVersionInfo>>::Failure(file.Error());
    FileByteSource source(std::move(*file));
    // An opened file without a usable version resource is still a success, holding nullopt; only
    // the failed open above yields an error.
    return ReadVersionResource(source);
}

}  // namespace platform::version
