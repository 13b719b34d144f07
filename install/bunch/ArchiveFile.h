// The archive file as the reader and the writer see it: an opened kernel File, or
// bytes in memory for tests, fuzzing and benchmarks.
#pragma once

#include "platform/kernel/File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace install::bunch {

using platform::kernel::Result;
using platform::kernel::SeekOrigin;
using platform::kernel::WinError;

class ArchiveFile {
public:
    virtual ~ArchiveFile() = default;
    // Fewer bytes than asked only at the end of the file.
    virtual Result<std::size_t> Read(void* buffer, std::size_t size) = 0;
    // All bytes or an error.
    virtual Result<std::size_t> Write(const void* buffer, std::size_t size) = 0;
    virtual Result<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual Result<std::uint64_t> Size() = 0;
};

// An archive in an opened file of the host layer; owns the File.
class KernelArchiveFile final : public ArchiveFile {
public:
    explicit KernelArchiveFile(platform::kernel::File file) : file_(std::move(file)) {}
    Result<std::size_t> Read(void* buffer, std::size_t size) override;
    Result<std::size_t> Write(const void* buffer, std::size_t size) override;
    Result<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) override;
    Result<std::uint64_t> Size() override;
    platform::kernel::File& File() { return file_; }

private:
    platform::kernel::File file_;
};

// An archive held in memory. Counts the calls, so that tests can see what a reader did.
class MemoryArchiveFile final : public ArchiveFile {
public:
    MemoryArchiveFile() = default;
    explicit MemoryArchiveFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Result<std::size_t> Read(void* buffer, std::size_t size) override;
    Result<std::size_t> Write(const void* buffer, std::size_t size) override;
    Result<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin) override;
    Result<std::uint64_t> Size() override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::uint64_t Position() const { return position_; }

    // A read that reaches the given file offset fails with error (nonzero), to try
    // the reader's handling of read errors.
    void FailReadsFrom(std::uint64_t offset, WinError error) {
        failFrom_ = offset;
        failError_ = error;
    }

    struct Counts {
        std::size_t reads = 0;
        std::size_t seeks = 0;
        std::uint64_t bytesRead = 0;
        // Offsets of the reads, in order.
        std::vector<std::uint64_t> readOffsets;
    };
    const Counts& Calls() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
    std::uint64_t failFrom_ = 0;
    WinError failError_ = 0;
    Counts counts_;
};

}  // namespace install::bunch
