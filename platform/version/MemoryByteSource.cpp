/*
 * Copies ranges out of the bytes in memory; a range not wholly inside leaves the buffer untouched.
 */
#include "platform/version/MemoryByteSource.h"

#include <cstring>

namespace platform::version {

bool MemoryByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    if (!Contains(offset, size)) return false;
    if (size != 0) std::memcpy(buffer, bytes_.data() + offset, size);
    return true;
}

}  // namespace platform::version
