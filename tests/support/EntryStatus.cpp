/*
 * Walks a directory tree through open directory descriptors and passes every entry found to a
 * callback, which either records its status or sets its access time back. Both public walks go
 * through WalkAll, which visits the top directory and then lets Walk descend. To show that a run
 * touched nothing, call AgeAccessTimes first, then StatTree before and after the run, and compare
 * the two maps.
 */
#include "tests/support/EntryStatus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// The LL factor makes the product 64 bits wide: 1 s and 500,000,000 ns give 1,500,000,000.
std::int64_t Nanoseconds(const struct timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; }

// Visits every entry below the directory held open, listing directories without moving
// their access times (O_NOATIME: the test runs as the owner or as root).
void Walk(int directory, const std::string& prefix,
          const std::function<void(int, const std::string&, const std::string&)>& visit) {
    // Opening "." again gives a descriptor with its own read position, which closedir may close
    // while the caller's stays usable for the calls below.
    const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_NOATIME | O_CLOEXEC);
    if (listed < 0) throw std::runtime_error("cannot list " + prefix);
    DIR* listing = ::fdopendir(listed);
    // The names are gathered and the listing closed before any visit, so callbacks never run in
    // the middle of readdir and the descent holds one descriptor per level.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        visit(directory, name, relative);
        struct stat status {};
        // A link to a directory is not entered, since its own status is the one read; an entry
        // that has vanished is skipped too.
        if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode)) continue;
        const int child =
            ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOATIME | O_CLOEXEC);
        if (child < 0) throw std::runtime_error("cannot open " + relative);
        Walk(child, relative, visit);
        ::close(child);
    }
}

void WalkAll(const fs::path& directory, const std::function<void(int, const std::string&, const std::string&)>& visit) {
    const int top = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOATIME | O_CLOEXEC);
    if (top < 0) throw std::runtime_error("cannot open " + directory.string());
    // The top has no parent descriptor here, so it is visited as "." relative to itself.
    visit(top, ".", ".");
    Walk(top, "", visit);
    ::close(top);
}

}  // namespace

StatusTree StatTree(const fs::path& directory, LinkAccessTimes links) {
    StatusTree tree;
    WalkAll(directory, [&tree, links](int parent, const std::string& name, const std::string& relative) {
        struct stat status {};
        // An entry gone by now is left out of the map, so it shows up as a difference when two
        // trees are compared.
        if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
        // LinkAccessTimes::Left puts 0 for the access time of symbolic links only; their other
        // fields still count.
        tree[relative] = {status.st_ino,
                          status.st_nlink,
                          status.st_mode,
                          status.st_size,
                          S_ISLNK(status.st_mode) && links == LinkAccessTimes::Left ? 0 : Nanoseconds(status.st_atim),
                          Nanoseconds(status.st_mtim),
                          Nanoseconds(status.st_ctim)};
    });
    return tree;
}

void AgeAccessTimes(const fs::path& directory) {
    WalkAll(directory, [](int parent, const std::string& name, const std::string&) {
        // The first element is the access time, 1,000,000,000 s after 1970 (September 2001);
        // UTIME_OMIT keeps the modification time. The call still moves the change time, so a
        // StatTree taken earlier no longer matches.
        const struct timespec times[2] = {{1'000'000'000, 0}, {0, UTIME_OMIT}};
        ::utimensat(parent, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    });
}

// The mode is octal and includes the file type bits: a plain file with permissions 644 prints as
// 100644.
void PrintTo(const EntryStatus& status, std::ostream* out) {
    *out << "inode " << status.inode << ", " << status.links << " links, mode " << std::oct << status.mode << std::dec
         << ", " << status.size << " bytes, accessed " << status.accessed << ", modified " << status.modified
         << ", changed " << status.changed;
}

}  // namespace test_support
