// An open file of the machine read through the ByteSource interface, without loading it whole.
#pragma once

#include "platform/kernel/File.h"
#include "platform/version/ByteSource.h"

#include <cstdint>

namespace platform::version {

class FileByteSource : public ByteSource {
public:
    // Takes the file over; its size is taken once, so a file that grows meanwhile is
    // read as it was.
    explicit FileByteSource(kernel::File file);

    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const override;

private:
    // Reading moves the file position, which the image's content does not depend on.
    mutable kernel::File file_;
    std::uint64_t size_ = 0;
};

}  // namespace platform::version
