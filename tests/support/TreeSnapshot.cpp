/*
 * Walks a directory and records each entry under its relative path, so that two snapshots can be
 * compared as maps. Entries are examined with lstat, which describes a link and not its target.
 */
#include "tests/support/TreeSnapshot.h"

#include "tests/support/HostFile.h"

#include <sys/stat.h>

namespace test_support {

namespace fs = std::filesystem;

Tree SnapshotTree(const fs::path& directory, TreeTimes times) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(directory); it != fs::end(it); ++it) {
        struct stat status {};
        ::lstat(it->path().c_str(), &status);
        TreeEntry entry;
        entry.type = S_ISDIR(status.st_mode) ? 'd' : S_ISLNK(status.st_mode) ? 'l' : 'f';
        // Keeps the setuid, setgid and sticky bits too and drops the file type: 0100644 becomes
        // 0644.
        entry.mode = status.st_mode & 07777;
        // 5 seconds and 7 nanoseconds become 5000000007. Without times the field stays 0, so it
        // cannot make two snapshots differ.
        if (times == TreeTimes::Kept) entry.modified = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
        if (entry.type == 'f') entry.content = ReadHostFile(it->path());
        // The target is taken as written, so a dangling link works as well.
        if (entry.type == 'l') entry.content = fs::read_symlink(it->path()).string();
        tree[fs::relative(it->path(), directory).string()] = entry;
    }
    return tree;
}

void PrintTo(const TreeEntry& entry, std::ostream* out) {
    *out << entry.type << " " << std::oct << entry.mode << std::dec << " " << entry.modified;
    if (entry.content.size() <= 64)
        *out << " \"" << entry.content << "\"";
    else
        *out << " (" << entry.content.size() << " bytes)";
}

}  // namespace test_support
