/*
 * Keeps one open handle per drive letter and hands out copies of its record. Each call first
 * compares the directory behind the drive's link with the kept one; a match returns the record,
 * anything else drops it and opens the root anew. ForgetDriveRoots empties the table when the
 * machine changes.
 */
#include "platform/kernel/DriveRoots.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Guards keptRoots but is not held while a root is opened. Two threads may open the same root at
// once; the later one replaces the entry.
std::mutex rootsMutex;
std::map<char, DriveRootHandle> keptRoots;

// Inode numbers are unique only within one device, so both must match.
bool SameDirectory(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

Result<DriveRootHandle> OpenDriveRoot(char letter) {
    using R = Result<DriveRootHandle>;
    if (!Machine::HasCurrent() || !IsAsciiLetter(letter)) return R::Failure(ERROR_PATH_NOT_FOUND);
    letter = ToUpperAscii(letter);
    const Machine& machine = Machine::Current();
    // One stat through the drive's link says whether the kept handle is still its root.
    struct stat now {};
    const bool reachable = ::stat(machine.DriveLink(letter).c_str(), &now) == 0 && S_ISDIR(now.st_mode);
    {
        const std::lock_guard lock(rootsMutex);
        auto kept = keptRoots.find(letter);
        if (reachable && kept != keptRoots.end() && SameDirectory(kept->second.status, now))
            return kept->second;
        // Also reached when the link leads nowhere, so the handle of a removed disk is not kept.
        if (kept != keptRoots.end()) keptRoots.erase(kept);
    }
    struct stat status {};
    auto path = machine.DriveRoot(letter, status);
    if (!path) return R::Failure(path.Error() == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : path.Error());
    const int fd = ::open(path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return R::Failure(ERROR_NOT_READY);
    DriveRootHandle root;
    root.letter = letter;
    root.handle = ShareFd(fd);
    root.path = *path;
    // Taken from the descriptor, not the path, so it describes the directory really held even if
    // the link changed in between.
    if (::fstat(fd, &root.status) != 0) return R::Failure(ERROR_NOT_READY);
    // A drive whose root lies in the machine's image cache is write-protected even when no
    // medium was given for it (a program that opened the machine without the driver).
    const fs::path cache = (machine.Directory() / "disk-images").lexically_normal();
    // With the cache at /m/disk-images, a root /m/disk-images/k/root gives "k/root" and counts as
    // an image. /m/c gives "../c" and the cache itself gives ".", and neither does.
    const fs::path relative = path->lexically_normal().lexically_relative(cache);
    root.image = machine.MediumOf(letter) != nullptr ||
                 (!relative.empty() && *relative.begin() != ".." && *relative.begin() != ".");
    char canonical[PATH_MAX];
    root.canonical = ::realpath(path->c_str(), canonical) != nullptr ? std::string(canonical) : path->string();
    const std::lock_guard lock(rootsMutex);
    keptRoots[letter] = root;
    return root;
}

void ForgetDriveRoots() {
    const std::lock_guard lock(rootsMutex);
    keptRoots.clear();
}

}  // namespace platform::kernel
