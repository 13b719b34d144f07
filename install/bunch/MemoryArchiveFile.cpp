// An archive held in memory.
#include "install/bunch/ArchiveFile.h"

#include <algorithm>
#include <cstring>

namespace install::bunch {

using platform::kernel::ERROR_INVALID_PARAMETER;

Result<std::size_t> MemoryArchiveFile::Read(void* buffer, std::size_t size) {
    counts_.reads += 1;
    counts_.readOffsets.push_back(position_);
    // The requested size counts, not what is left in the archive: with failFrom_ at 100 and the
    // position at 90, a read of 10 passes and one of 11 fails. A failed read is already counted
    // and leaves the position alone.
    if (failError_ != 0 && position_ + size > failFrom_) return Result<std::size_t>::Failure(failError_);
    std::size_t n = 0;
    // At or past the end the read succeeds with 0 bytes; the test also keeps the unsigned
    // subtraction from wrapping.
    if (position_ < bytes_.size()) n = std::min<std::uint64_t>(size, bytes_.size() - position_);
    if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    counts_.bytesRead += n;
    return n;
}

Result<std::size_t> MemoryArchiveFile::Write(const void* buffer, std::size_t size) {
    // A gap left by seeking past the end is filled with zeros.
    if (position_ > bytes_.size()) bytes_.resize(position_);
    // Writing 5 bytes at position 8 of 10 overwrites 2 and appends 3.
    const std::size_t overlap = std::min<std::uint64_t>(size, bytes_.size() - position_);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::memcpy(bytes_.data() + position_, bytes, overlap);
    bytes_.insert(bytes_.end(), bytes + overlap, bytes + size);
    position_ += size;
    return size;
}

Result<std::uint64_t> MemoryArchiveFile::Seek(std::int64_t offset, SeekOrigin origin) {
    counts_.seeks += 1;
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = std::int64_t(position_);
    else if (origin == SeekOrigin::End)
        base = std::int64_t(bytes_.size());
    const std::int64_t target = base + offset;
    // A refused seek keeps the old position.
    if (target < 0) return Result<std::uint64_t>::Failure(ERROR_INVALID_PARAMETER);
    position_ = std::uint64_t(target);
    return position_;
}

Result<std::uint64_t> MemoryArchiveFile::Size() { return std::uint64_t(bytes_.size()); }

}  // namespace install::bunch
