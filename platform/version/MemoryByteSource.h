// A file image held in memory, read through the ByteSource interface.
#pragma once

#include "platform/version/ByteSource.h"

#include <cstdint>
#include <span>

namespace platform::version {

class MemoryByteSource : public ByteSource {
public:
    // The bytes are not copied: they must outlive the source.
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace platform::version
