// A directory search that sees ordinary files and, by its mask, hidden, system and
// directory entries.
#pragma once

#include "platform/kernel/DirectoryHandles.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/PathResolution.h"

#include <cstdint>
#include <string>

namespace engine {

class FileFinder {
public:
    FileFinder() = default;
    FileFinder(std::string directory, std::string pattern, std::uint32_t attributeMask)
        : directory_(std::move(directory)), pattern_(std::move(pattern)), attributeMask_(attributeMask) {}
    ~FileFinder() { EndFind(); }
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // 0, or the system's error (ERROR_NO_MORE_FILES after the last entry).
    std::uint32_t FindFirst();
    // What FindFirst would give for a name without wildcards (the entry's attributes, or
    // ERROR_FILE_NOT_FOUND for one the mask leaves out), without listing the directory.
    static platform::kernel::Result<std::uint32_t> FindOne(const std::string& path, std::uint32_t attributeMask);
    // The same with the entry resolved, for a caller that goes on to open it; from the
    // directories held there when given.
    static platform::kernel::Result<platform::kernel::ResolvedPath> ResolveOne(
        const std::string& path, std::uint32_t attributeMask,
        platform::kernel::DirectoryHandles* directories = nullptr);
    std::uint32_t FindNext();
    void EndFind() { handle_.Close(); }
    std::string FoundName() const { return data_.fileName; }
    std::uint32_t Attributes() const { return data_.attributes; }
    const platform::kernel::FindData& Data() const { return data_; }

private:
    bool Accepted() const;

    std::string directory_;
    std::string pattern_ = "*.*";
    std::uint32_t attributeMask_ = 0;
    platform::kernel::FindData data_;
    platform::kernel::FindHandle handle_;
};

}  // namespace engine
