// Replaces a file of the machine in one step: the new content goes to a temporary file
// beside it, which is flushed and renamed over the file, so that a crash at any moment
// leaves either the old file or the new one.
#pragma once

#include "platform/kernel/WinError.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::profile {

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes the temporary file when Commit was not reached.
    ~FileReplacement();

    // Fails as opening the file for writing would: a directory or a read-only file
    // ERROR_ACCESS_DENIED, a file in use ERROR_SHARING_VIOLATION, a missing directory
    // ERROR_PATH_NOT_FOUND. The file itself is not touched until Commit.
    static kernel::Result<FileReplacement> Begin(const std::string& windowsPath);
    // Begin, Write and Commit in one call.
    static kernel::WinError Replace(const std::string& windowsPath, std::string_view bytes);

    // Appends to the new content; false once a write has failed.
    bool Write(std::string_view bytes);
    // Puts the new content in place of the file; on failure the file stays as it was.
    kernel::WinError Commit();

private:
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    kernel::WinError writeError_ = kernel::ERROR_SUCCESS;
};

}  // namespace platform::profile
