// CreateFileA and the handle operations on it: an open file of the machine.
#pragma once

#include "platform/kernel/FileTime.h"
#include "platform/kernel/WinError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::kernel {

struct ResolvedPath;

constexpr std::uint32_t GENERIC_READ = 0x80000000u;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;

constexpr std::uint32_t CREATE_NEW = 1;
constexpr std::uint32_t CREATE_ALWAYS = 2;
constexpr std::uint32_t OPEN_EXISTING = 3;
constexpr std::uint32_t OPEN_ALWAYS = 4;
constexpr std::uint32_t TRUNCATE_EXISTING = 5;

enum class SeekOrigin { Begin, Current, End };

class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // CreateFileA on a Windows path. Opening for writing a file that a host process
    // holds open fails with ERROR_SHARING_VIOLATION. Opening for reading what is no file
    // (a pipe, a device, a socket) fails with ERROR_FILE_NOT_FOUND, without waiting.
    [[nodiscard]] static Result<File> Create(const std::string& windowsPath, std::uint32_t access,
                                             std::uint32_t disposition);
    // The same on a path resolved before: what was looked at is what is opened.
    [[nodiscard]] static Result<File> Open(const ResolvedPath& resolved, std::uint32_t access,
                                           std::uint32_t disposition);
    // An entry of a directory held open, with open(2) flags and the mode of a file it
    // creates; a link there is not followed.
    [[nodiscard]] static Result<File> OpenAt(int directory, const std::string& name, int flags, unsigned mode = 0666);
    // The same on a host path, for the tools that work outside any machine.
    [[nodiscard]] static Result<File> CreateHost(const std::filesystem::path& hostPath, std::uint32_t access,
                                                 std::uint32_t disposition);

    bool IsOpen() const { return fd_ >= 0; }
    // ReadFile: fewer bytes than asked only at the end of the file.
    [[nodiscard]] Result<std::size_t> Read(void* buffer, std::size_t size);
    // Reads from this file's position only what the host holds in memory already, without
    // waiting for a disk: the bytes read (fewer than asked when the rest is not in memory or
    // the file ends), or none when nothing could be read that way.
    std::optional<std::size_t> ReadIfInMemory(void* buffer, std::size_t size);
    // WriteFile: all bytes or an error (ERROR_DISK_FULL when the disk fills).
    [[nodiscard]] Result<std::size_t> Write(const void* buffer, std::size_t size);
    // Up to size bytes from this file's position to the destination's, inside the kernel
    // where the host can (copy_file_range); 0 only at the end of this file, fewer than
    // size at its end or when a pipe has no more for now. A failure
    // says on which side it happened, as a read or a write would have.
    enum class CopySide { Read, Write };
    [[nodiscard]] Result<std::size_t> CopyTo(File& destination, std::size_t size, CopySide* failedSide = nullptr);
    // CopyTo until size bytes have gone or this file ends: a whole file of known size.
    [[nodiscard]] WinError CopyWholeTo(File& destination, std::uint64_t size);
    [[nodiscard]] Result<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin);
    [[nodiscard]] Result<std::uint64_t> Size() const;
    [[nodiscard]] Result<FileTime> LastWriteTime() const;
    // Both in one look, for a copy that needs the size now and the time at its end.
    struct Facts {
        std::uint64_t size = 0;
        FileTime lastWrite;
        bool regular = false;  // a plain file, whose size is all there is to read
    };
    [[nodiscard]] Result<Facts> SizeAndTime() const;
    [[nodiscard]] WinError SetLastWriteTime(FileTime time);
    // Flushes to the disk, for writers that rename a finished file into place.
    [[nodiscard]] WinError Flush();
    // Has the data of a finished file of some size (64 KiB and more written through this
    // handle) start on its way to the disk on a helper thread, so that the sync at the end of
    // a run finds little left to write.
    void StartWriteback();
    void Close();
    // Close with the error that closing reports, for writers that must know the file is whole.
    [[nodiscard]] WinError CloseChecked();

private:
    friend class FileReplacement;
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
    // Bytes this handle has written, which is the size of a new file written in one pass.
    std::uint64_t written_ = 0;
};

}  // namespace platform::kernel
