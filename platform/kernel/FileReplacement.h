// Replaces a file of the machine in one step: the new content goes to a temporary file
// beside it, which is renamed over the file, so that a crash at any moment leaves either
// the old file or the new one.
#pragma once

#include "platform/kernel/File.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/kernel/WinError.h"

#include <filesystem>
#include <string>
#include <string_view>

struct stat;

namespace platform::kernel {

struct ResolvedPath;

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
    [[nodiscard]] static Result<FileReplacement> Begin(const std::string& windowsPath);
    // The same on a path resolved before: what was looked at is what is replaced.
    [[nodiscard]] static Result<FileReplacement> Begin(const ResolvedPath& resolved);
    // The entry name of a directory held open; existing is the status of the file there, or
    // null for a new one. host names it for the journal's record.
    [[nodiscard]] static Result<FileReplacement> BeginAt(SharedFd directory, std::string name,
                                                         std::filesystem::path host, const struct stat* existing);
    // Begin, Write and Commit in one call.
    [[nodiscard]] static WinError Replace(const std::string& windowsPath, std::string_view bytes);
    // The same for a file of the host (the tools' outputs, answers files): the path itself
    // is replaced, a link there included. ReplaceHost waits for the disk.
    [[nodiscard]] static Result<FileReplacement> BeginHost(const std::filesystem::path& hostPath);
    [[nodiscard]] static WinError ReplaceHost(const std::filesystem::path& hostPath, std::string_view bytes);

    // Appends to the new content; false once a write has failed.
    bool Write(std::string_view bytes);
    // The new content as an open file, for writers that need the handle operations.
    File& Content() { return content_; }

    // Either way a crash of the program leaves the old file or the new one. Immediate
    // also waits for the disk, so that a power loss does too; the files of a run wait for
    // the one sync at its end instead (WriteSync.h).
    enum class Durability { Immediate, AtEndOfRun };
    // Puts the new content in place of the file; on failure the file stays as it was.
    [[nodiscard]] WinError Commit(Durability durability = Durability::AtEndOfRun);
    // Drops the new content at once; the file stays as it was.
    void Discard();

    // Whether a directory entry is the temporary of an unfinished replacement, which
    // directory searches do not show.
    static bool IsTemporaryName(const std::string& name);
    // Whether it is the temporary of a process that no longer runs (gone, or a zombie not
    // yet collected): a kill left it.
    static bool IsLeftOver(const std::string& name);

private:
    SharedFd directory_;
    std::string name_;
    std::string temporary_;  // its name in the directory
    File content_;
    WinError writeError_ = ERROR_SUCCESS;
};

}  // namespace platform::kernel
