// Every entry below a directory with what a run may change of it, for tests that compare a
// machine before and after (an undo, a dry run, two ways of installing).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace test_support {

struct TreeEntry {
    char type = 0;              // 'd' directory, 'l' symbolic link, 'f' anything else
    unsigned mode = 0;          // the permission bits
    std::int64_t modified = 0;  // nanoseconds since 1970; 0 in a snapshot without times
    std::string content;        // a file's bytes, a link's target
    bool operator==(const TreeEntry&) const = default;

    std::time_t ModifiedSeconds() const { return static_cast<std::time_t>(modified / 1'000'000'000); }
};

// By the path relative to the directory ("MORVANE/readme.txt").
using Tree = std::map<std::string, TreeEntry>;

enum class TreeTimes { Kept, Left };

// Links are taken as links, never followed.
Tree SnapshotTree(const std::filesystem::path& directory, TreeTimes times = TreeTimes::Kept);

// Shows a short content whole and a long one by its size.
void PrintTo(const TreeEntry& entry, std::ostream* out);

}  // namespace test_support
