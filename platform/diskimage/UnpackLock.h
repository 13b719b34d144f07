// The lock that lets one process at a time make the cache of an image, so that engines
// started at once with the same new image do not replace the tree the others use.
#pragma once

#include <filesystem>

namespace platform::diskimage {

class UnpackLock {
public:
    // Waits for the lock of the cache directory (a file beside it, <key>.lock); says so on
    // standard error when another process holds it and that is a terminal. Throws
    // DiskImageError when the lock file cannot be opened.
    explicit UnpackLock(const std::filesystem::path& cacheDirectory);
    ~UnpackLock();
    UnpackLock(const UnpackLock&) = delete;
    UnpackLock& operator=(const UnpackLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace platform::diskimage
