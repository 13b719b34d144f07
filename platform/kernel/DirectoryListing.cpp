/*
 * Opens a second descriptor on a directory to list its names, since fdopendir takes over the
 * descriptor it is given.
 */
#include "platform/kernel/DirectoryListing.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {

DirectoryListing ListDirectoryAt(int directory) {
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DirectoryListing(nullptr, ::closedir);
    DirectoryListing listing(::fdopendir(fd), ::closedir);
    if (!listing) {
        // close may overwrite the errno that the caller reads.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return listing;
}

}  // namespace platform::kernel
