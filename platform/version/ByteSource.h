// Random access to the bytes of a file image, bounds-checked, for the version-resource reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::version {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const = 0;
    // All size bytes at offset, or false when any of them lies outside the image or
    // cannot be read; nothing is read past the end.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const = 0;

    // Whether size bytes at offset lie inside the image, without overflow.
    bool Contains(std::uint64_t offset, std::uint64_t size) const {
        const std::uint64_t total = Size();
        return offset <= total && size <= total - offset;
    }

    // Little-endian fields, the byte order of every executable format read here.
    std::optional<std::uint16_t> ReadU16(std::uint64_t offset) const;
    std::optional<std::uint32_t> ReadU32(std::uint64_t offset) const;
};

}  // namespace platform::version
