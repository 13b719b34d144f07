// A source read in large chunks with its position known, so that a header is looked at without seeking back (pipes
// too).
#pragma once

#include "platform/kernel/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform::lz {

struct CopyControl;

class SourceReader {
public:
    enum class Failure { None, ReadError, NoMemory, Cancelled };

    explicit SourceReader(kernel::File file) : file_(std::move(file)) {}

    kernel::File& File() { return file_; }
    // The position of the next byte, counted from where the file was opened.
    std::uint64_t Position() const { return bufferStart_ + next_; }
    Failure Failed() const { return failure_; }
    void ClearFailure() { failure_ = Failure::None; }
    // Asked before every read from the file; a cancelled copy reads nothing more. Never
    // throws: the reader is called from inside libmspack's C code.
    void SetControl(const CopyControl* control) { control_ = control; }

    // The next bytes without consuming them, at most size; fewer only at the end of the
    // file or after a failure.
    std::span<const std::uint8_t> Peek(std::size_t size);
    // Consumes and returns what is buffered, reading a chunk first when nothing is;
    // empty at the end of the file or after a failure.
    std::span<const std::uint8_t> Next();
    // Copies up to size bytes; fewer only at the end of the file or after a failure.
    std::size_t Read(void* out, std::size_t size);
    // To a position from the start; inside the buffer without touching the file.
    bool Seek(std::uint64_t position);

    static constexpr std::size_t kChunkSize = 256 * 1024;

private:
    // Reads the next chunk after the buffered bytes (keeping those); false at the end or on failure.
    bool Refill();

    kernel::File file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t bufferStart_ = 0;  // file position of buffer_[0]
    std::size_t next_ = 0;           // next byte in buffer_
    std::size_t end_ = 0;            // end of the buffered bytes
    Failure failure_ = Failure::None;
    const CopyControl* control_ = nullptr;
};

}  // namespace platform::lz
