/*
 * Serves reads from one reused buffer, which Refill tops up from the file. bufferStart_ plus next_
 * is the position; Peek leaves next_ alone, while Next and Read advance it. The first failure
 * sticks and stops further refills until ClearFailure.
 */
#include "platform/lz/SourceReader.h"

#include "platform/lz/CopyControl.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::lz {

bool SourceReader::Refill() {
    if (failure_ != Failure::None) return false;
    if (control_ != nullptr && control_->Cancelled()) {
        failure_ = Failure::Cancelled;
        return false;
    }
    if (!buffer_) {
        buffer_.reset(new (std::nothrow) std::uint8_t[kChunkSize]);
        if (!buffer_) {
            failure_ = Failure::NoMemory;
            return false;
        }
    }
    // Keep the unread bytes (a header being peeked at) at the front.
    const std::size_t kept = end_ - next_;
    // With next_ 14 and end_ 100, the 86 unread bytes move to the front and bufferStart_ grows by
    // 14, so Position stays the same.
    if (next_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + next_, kept);
        bufferStart_ += next_;
        next_ = 0;
        end_ = kept;
    }
    if (end_ == kChunkSize) return true;
    auto read = file_.Read(buffer_.get() + end_, kChunkSize - end_);
    if (!read) {
        failure_ = Failure::ReadError;
        return false;
    }
    end_ += *read;
    return *read > 0;
}

std::span<const std::uint8_t> SourceReader::Peek(std::size_t size) {
    size = std::min(size, kChunkSize);
    // A pipe may deliver less than asked, so one refill need not be enough.
    while (end_ - next_ < size && Refill()) {}
    return {buffer_.get() + next_, std::min(size, end_ - next_)};
}

std::span<const std::uint8_t> SourceReader::Next() {
    if (next_ == end_ && !Refill()) return {};
    std::span<const std::uint8_t> chunk(buffer_.get() + next_, end_ - next_);
    // The span points into buffer_, so it holds only until the next refill.
    next_ = end_;
    return chunk;
}

std::size_t SourceReader::Read(void* out, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        if (next_ == end_ && !Refill()) break;
        const std::size_t n = std::min(size - done, end_ - next_);
        std::memcpy(bytes + done, buffer_.get() + next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

bool SourceReader::Seek(std::uint64_t position) {
    if (failure_ != Failure::None) return false;
    // The end of the buffer counts as inside: the file already stands there, and the next read
    // refills.
    if (position >= bufferStart_ && position <= bufferStart_ + end_) {
        next_ = static_cast<std::size_t>(position - bufferStart_);
        return true;
    }
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    auto moved = file_.Seek(static_cast<std::int64_t>(position), kernel::SeekOrigin::Begin);
    if (!moved) return false;
    bufferStart_ = position;
    next_ = end_ = 0;
    return true;
}

}  // namespace platform::lz
