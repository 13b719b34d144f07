// Every entry's status below a directory (inode, links, mode, size and all three times), taken
// without reading a file and without changing an access time, for tests that a run touched
// nothing at all; and access times set back, so that any read would move them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace test_support {

struct EntryStatus {
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    unsigned mode = 0;
    std::int64_t size = 0;
    std::int64_t accessed = 0;  // nanoseconds since 1970
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const EntryStatus&) const = default;
};

// By the path relative to the directory; the directory itself is ".". Links are not followed.
using StatusTree = std::map<std::string, EntryStatus>;

// Reading a symbolic link moves its access time wherever the mount keeps access times; a
// copy of the machine must read its links, so its tests leave those times out.
enum class LinkAccessTimes { Kept, Left };

StatusTree StatTree(const std::filesystem::path& directory, LinkAccessTimes links = LinkAccessTimes::Kept);

// Sets the access time of every entry (the directory's too) to 2001, before its modification
// time, so that reading it moves the time even on a file system mounted relatime.
void AgeAccessTimes(const std::filesystem::path& directory);

void PrintTo(const EntryStatus& status, std::ostream* out);

}  // namespace test_support
