// FindFirstFileA, FindNextFileA and FindClose: a directory search with DOS wildcards.
#pragma once

#include "platform/kernel/FileTime.h"
#include "platform/kernel/WinError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

struct FindData {
    std::uint32_t attributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    std::uint64_t size = 0;
    std::string fileName;
    std::string alternateFileName;
};

// Whether a name matches a pattern as the system's search matches long names: "*" any
// run, "?" one character, without regard to case; "*.*" matches every name, "name.*"
// also "name", "*." the names without a dot.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// One open search. The entries are taken when the search starts, as the system's
// own search on FAT disks sees them: "." and ".." first in a directory below the root.
class FindHandle {
public:
    // FindFirstFileA: a pattern such as C:\WINDOWS\*.INI; the wildcards are those of the
    // system ("*.*" matches every name, with or without a dot).
    [[nodiscard]] WinError FindFirst(const std::string& windowsPattern, FindData& data);
    // ERROR_NO_MORE_FILES after the last entry.
    [[nodiscard]] WinError FindNext(FindData& data);
    void Close();
    bool IsOpen() const { return open_; }

private:
    std::vector<FindData> entries_;
    std::size_t next_ = 0;
    bool open_ = false;
};

}  // namespace platform::kernel
