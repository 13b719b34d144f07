// The bytes of a disk image, read with bounds checks: a read that reaches past the end
// fails instead of returning what lies beyond, so a damaged image can only give errors.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace platform::diskimage {

using kernel::Result;
using kernel::WinError;

class ImageBytes {
public:
    virtual ~ImageBytes() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills out with size bytes from offset; false when any of them lies past the end or
    // the host cannot read them.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t size) const = 0;

    bool Contains(std::uint64_t offset, std::uint64_t size) const {
        return offset <= Size() && size <= Size() - offset;
    }
};

// An image held in memory (tests, the fuzz target); the bytes must outlive the object.
class MemoryImageBytes : public ImageBytes {
public:
    explicit MemoryImageBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t size) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

// An image file of the host, read with pread; its size is taken when it is opened.
class FileImageBytes : public ImageBytes {
public:
    // ERROR_FILE_NOT_FOUND for a missing file, ERROR_NOT_DOS_DISK for something that is
    // not a regular file.
    [[nodiscard]] static Result<std::unique_ptr<FileImageBytes>> Open(const std::filesystem::path& path);
    ~FileImageBytes() override;
    FileImageBytes(const FileImageBytes&) = delete;
    FileImageBytes& operator=(const FileImageBytes&) = delete;

    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, void* out, std::size_t size) const override;

private:
    FileImageBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

}  // namespace platform::diskimage
