// The destination side of one copy: a large buffer before the temporary file, the count for progress, a length limit,
// the stop check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::kernel {
class FileReplacement;
}

namespace platform::lz {

struct CopyControl;

class CopySink {
public:
    enum class Failure { None, WriteError, Cancelled, TooLong };

    static constexpr std::size_t kBufferSize = 1024 * 1024;

    // Throws std::bad_alloc when the buffer cannot be had.
    CopySink(kernel::FileReplacement& destination, const CopyControl& control, std::uint64_t limit);

    // Appends one byte; false once the copy has failed (Failed() says why). Inline: the
    // SZDD decoder hands over its output a byte at a time.
    bool Put(std::uint8_t byte) {
        if (used_ < kBufferSize && total_ < limit_) {
            buffer_[used_++] = byte;
            ++total_;
            return true;
        }
        return Write(&byte, 1);
    }
    bool Write(const void* data, std::size_t size);
    // Writes what is buffered; false when that fails.
    bool Finish();

    // Bytes taken so far, written or buffered.
    std::uint64_t Total() const { return total_; }
    Failure Failed() const { return failure_; }
    // More than limit bytes make the copy fail with TooLong.
    void SetLimit(std::uint64_t limit) { limit_ = limit; }

private:
    bool Drain();

    kernel::FileReplacement& destination_;
    const CopyControl& control_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t limit_;
    Failure failure_ = Failure::None;
};

}  // namespace platform::lz
