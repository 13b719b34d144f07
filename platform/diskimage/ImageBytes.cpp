// Bounds-checked reads of disk images in memory and in host files.
#include "platform/diskimage/ImageBytes.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::diskimage {

using kernel::ERROR_NOT_DOS_DISK;
using kernel::Result;
using kernel::WinError;

bool MemoryImageBytes::Read(std::uint64_t offset, void* out, std::size_t size) const {
    // The check never forms offset + size, so a huge offset cannot wrap past it: with 100 bytes,
    // offset 90 and size 20 fail because 20 exceeds the 10 left.
    if (!Contains(offset, size)) return false;
    // An empty span may have a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (size > 0) std::memcpy(out, bytes_.data() + offset, size);
    return true;
}

Result<std::unique_ptr<FileImageBytes>> FileImageBytes::Open(const std::filesystem::path& path) {
    using R = Result<std::unique_ptr<FileImageBytes>>;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return R::Failure(kernel::WinErrorFromErrno(errno));
    struct stat status {};
    // A directory can be opened read-only too, so only this test keeps it out.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return R::Failure(ERROR_NOT_DOS_DISK);
    }
    // From here the object owns the descriptor and its destructor closes it.
    return std::unique_ptr<FileImageBytes>(new FileImageBytes(fd, static_cast<std::uint64_t>(status.st_size)));
}

FileImageBytes::~FileImageBytes() { ::close(fd_); }

bool FileImageBytes::Read(std::uint64_t offset, void* out, std::size_t size) const {
    if (!Contains(offset, size)) return false;
    auto* bytes = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, hence the loop; it leaves the file position alone, so
        // reads do not depend on earlier ones.
        const ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank since it was opened ends the read like its end would.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform::diskimage
