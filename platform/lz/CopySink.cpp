/*
 * Gathers output in a one-megabyte buffer and passes it to the replacement file when more bytes
 * arrive than fit, or at Finish. The first failure recorded makes later Write and Finish calls
 * fail too.
 */
#include "platform/lz/CopySink.h"

#include "platform/kernel/FileReplacement.h"
#include "platform/lz/CopyControl.h"

#include <algorithm>
#include <cstring>

namespace platform::lz {

CopySink::CopySink(kernel::FileReplacement& destination, const CopyControl& control, std::uint64_t limit)
    : destination_(destination),
      control_(control),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)),
      limit_(limit) {}

bool CopySink::Write(const void* data, std::size_t size) {
    if (failure_ != Failure::None) return false;
    // Comparing with the room left avoids an overflowing sum. With a limit of 100 and 90 bytes
    // taken, a write of 11 is refused whole.
    if (size > limit_ - total_) {
        failure_ = Failure::TooLong;
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        if (used_ == kBufferSize && !Drain()) return false;
        const std::size_t n = std::min(size, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        total_ += n;
        bytes += n;
        size -= n;
    }
    return true;
}

bool CopySink::Finish() { return failure_ == Failure::None && Drain(); }

// The stop check sits here, once per buffer written: between chunks, never inside one.
bool CopySink::Drain() {
    if (control_.Cancelled()) {
        failure_ = Failure::Cancelled;
        return false;
    }
    if (used_ > 0 && !destination_.Content().Write(buffer_.get(), used_)) {
        failure_ = Failure::WriteError;
        return false;
    }
    used_ = 0;
    // The buffer has just been emptied, so total_ equals the bytes really handed to the file.
    if (control_.bytesWritten != nullptr) control_.bytesWritten->store(total_, std::memory_order_relaxed);
    return true;
}

}  // namespace platform::lz
