/*
 * Deletes directory contents depth first, each step relative to an open descriptor. The two
 * functions call each other: EmptyDirectory unlinks plain entries and passes subdirectories to
 * RemoveTreeAt, which opens one, has it emptied and removes it from its parent. A failure ends the
 * whole walk, and what was removed before it stays removed.
 */
#include "platform/kernel/TreeRemoval.h"

#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/UniqueFd.h"

#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {

bool EmptyDirectory(int directory) {
    // The names are collected first, so that no entry is removed while the directory is still
    // being read.
    std::vector<std::pair<std::string, bool>> children;
    {
        const DirectoryListing listing = ListDirectoryAt(directory);
        if (!listing) return false;
        while (const dirent* child = ::readdir(listing.get())) {
            const std::string childName = child->d_name;
            if (childName == "." || childName == "..") continue;
            struct stat status {};
            // A link to a directory is reported as a link here, so it is unlinked like a file and
            // not descended into.
            if (::fstatat(directory, childName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
            children.emplace_back(childName, S_ISDIR(status.st_mode));
        }
    }
    for (const auto& [childName, isDirectory] : children) {
        if (isDirectory ? !RemoveTreeAt(directory, childName) : ::unlinkat(directory, childName.c_str(), 0) != 0)
            return false;
    }
    return true;
}

bool RemoveTreeAt(int parent, const std::string& name) {
    // The entry may have changed since it was examined: if it is now a link or a file, the open
    // fails.
    const UniqueFd directory(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.Valid()) return false;
    // Unpacked disk images are read-only by convention: their directories are opened up first.
    ::fchmod(directory.Get(), 0700);
    // The order matters: AT_REMOVEDIR succeeds only on an empty directory.
    return EmptyDirectory(directory.Get()) && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace platform::kernel
