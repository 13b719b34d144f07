// A destination opened with OF_CREATE: new content in a hidden temporary file beside it, renamed over it when complete.
#pragma once

#include "platform/kernel/FileTime.h"
#include "platform/kernel/WinError.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform::lz {

class DestinationFile {
public:
    DestinationFile() = default;
    DestinationFile(DestinationFile&& other) noexcept;
    DestinationFile& operator=(DestinationFile&& other) noexcept;
    DestinationFile(const DestinationFile&) = delete;
    DestinationFile& operator=(const DestinationFile&) = delete;
    // Removes the temporary file when Commit was not reached.
    ~DestinationFile();

    // Fails as CreateFileA(GENERIC_WRITE, CREATE_ALWAYS) would: a directory, the root or a
    // read-only file ERROR_ACCESS_DENIED, a file in use ERROR_SHARING_VIOLATION, a missing
    // directory ERROR_PATH_NOT_FOUND. The destination itself is not touched until Commit.
    static kernel::Result<DestinationFile> Begin(const std::string& windowsPath);

    bool IsOpen() const { return fd_ >= 0; }
    // Appends all bytes or fails (ERROR_DISK_FULL when the disk fills).
    kernel::WinError Write(const void* data, std::size_t size);
    kernel::WinError SetLastWriteTime(kernel::FileTime time);
    // Puts the content on the disk, so that the rename of Commit can only make the new
    // file appear whole.
    kernel::WinError Flush();
    // Renames the temporary file over the destination; on failure the destination stays.
    kernel::WinError Commit();
    // Deletes the temporary file; the destination stays as it was.
    void Discard();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

}  // namespace platform::lz
