/*
 * Reads little-endian 16-bit and 32-bit fields through ReadAt, so a field that is cut off by the
 * end of the image gives nullopt, not a partial value.
 */
#include "platform/version/ByteSource.h"

#include "platform/version/LittleEndian.h"

namespace platform::version {

std::optional<std::uint16_t> ByteSource::ReadU16(std::uint64_t offset) const {
    std::uint8_t bytes[2];
    if (!ReadAt(offset, bytes, sizeof bytes)) return std::nullopt;
    return LoadU16(bytes);
}

std::optional<std::uint32_t> ByteSource::ReadU32(std::uint64_t offset) const {
    std::uint8_t bytes[4];
    if (!ReadAt(offset, bytes, sizeof bytes)) return std::nullopt;
    return LoadU32(bytes);
}

}  // namespace platform::version
