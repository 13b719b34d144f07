/*
 * Serves reads from an open file by seeking and reading, within the size taken at construction.
 */
#include "platform/version/FileByteSource.h"

#include <limits>
#include <utility>

namespace platform::version {

FileByteSource::FileByteSource(kernel::File file) : file_(std::move(file)) {
    auto size = file_.Size();
    // With an unknown size the image counts as empty, so reads of one byte or more fail.
    size_ = size ? *size : 0;
}

bool FileByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    if (!Contains(offset, size) || offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    if (!file_.Seek(static_cast<std::int64_t>(offset), kernel::SeekOrigin::Begin)) return false;
    auto read = file_.Read(buffer, size);
    return read && *read == size;
}

}  // namespace platform::version
