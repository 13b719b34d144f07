// CreateFileA on the machine and on the host, and the handle operations.
#include "platform/kernel/File.h"

#include "platform/kernel/AccessDenial.h"
#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileUse.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/Writeback.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

bool IsValidDisposition(std::uint32_t disposition) {
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

// A directory that was removed while held open takes no new entries: the path is gone.
bool DirectoryRemoved(int directory) {
    struct stat status {};
    return ::fstat(directory, &status) == 0 && status.st_nlink == 0;
}

// Gives the name a file of its own with the same content and mode, so that writing through
// it leaves the other names of a hard-linked file (which may lie outside the machine, where
// no path check sees them) as they were. Windows file systems of the time had no hard links.
[[nodiscard]] WinError UnshareHardLink(const SharedFd& directory, const std::string& name, const fs::path& host,
                                       const struct stat& status, bool keepContent) {
    if (!keepContent) {
        if (::unlinkat(directory->Get(), name.c_str(), 0) != 0) return WinErrorFromErrno(errno);
        NoteNameRemoved(directory->Get(), name);
        return ERROR_SUCCESS;
    }
    auto copy = FileReplacement::BeginAt(directory, name, host, &status);
    if (!copy) return copy.Error();
    auto source = File::OpenAt(directory->Get(), name, O_RDONLY);
    if (!source) return source.Error();
    if (const WinError error = source->CopyWholeTo(copy->Content(), static_cast<std::uint64_t>(status.st_size)))
        return error;
    return copy->Commit();
}

// Windows media hold files and directories only: a pipe, a device or a socket there would
// block an open or a read, or never end (a FIFO without a writer, /dev/zero). Reading one is
// refused as reading a file that is not there is.
bool ReadsOtherThanAFile(const struct stat& status, bool write) {
    return !write && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

// Takes back the O_NONBLOCK that opened a source, once the open has found a plain file there;
// the opened entry may have been swapped for something else since the look.
[[nodiscard]] WinError KeepPlainFile(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return WinErrorFromErrno(errno);
    if (!S_ISREG(opened.st_mode)) return ERROR_FILE_NOT_FOUND;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return WinErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

// The entry at name in a directory held open, as CreateFile opens it once it has been looked
// at: exists and status say what the look found. With filesOnly (a Windows path) only a
// plain file is opened for reading.
Result<int> OpenEntry(const SharedFd& directory, const std::string& name, const fs::path& host, bool exists,
                      bool isLink, const struct stat& status, std::uint32_t access, std::uint32_t disposition,
                      bool filesOnly) {
    using R = Result<int>;
    const bool write = (access & GENERIC_WRITE) != 0;
    const bool read = (access & GENERIC_READ) != 0;
    if (!IsValidDisposition(disposition) || (disposition == TRUNCATE_EXISTING && !write))
        return R::Failure(ERROR_INVALID_PARAMETER);
    const int at = directory->Get();
    bool created = !exists;
    if (exists) {
        if (S_ISDIR(status.st_mode)) return R::Failure(ERROR_ACCESS_DENIED);
        if (filesOnly && ReadsOtherThanAFile(status, write)) return R::Failure(ERROR_FILE_NOT_FOUND);
        if (disposition == CREATE_NEW) return R::Failure(ERROR_FILE_EXISTS);
        const bool changes = write || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        // The read-only attribute holds for every user, root included.
        if (changes && (status.st_mode & S_IWUSR) == 0) return R::Failure(ERROR_ACCESS_DENIED);
        if (changes && S_ISREG(status.st_mode) && HostFileInUse(at, name, status))
            return R::Failure(ERROR_SHARING_VIOLATION);
        if (changes && !isLink && S_ISREG(status.st_mode) && status.st_nlink > 1) {
            const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
            if (const WinError error = UnshareHardLink(directory, name, host, status, !truncates);
                error != ERROR_SUCCESS)
                return R::Failure(error);
            // A truncating open finds no file any more: it makes the new one.
            if (truncates) {
                disposition = CREATE_ALWAYS;
                created = true;
            }
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        return R::Failure(DirectoryRemoved(at) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    }

    // The entry was looked at as no link (or as the end of a link's chain): it must not
    // have become one since.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    // A FIFO put in place since the look must not hold the open up.
    const bool plainFileOnly = filesOnly && !write;
    if (plainFileOnly) flags |= O_NONBLOCK;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
    }
    int fd;
    do {
        fd = ::openat(at, name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int error = errno;
        if (error == EEXIST) return R::Failure(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS);
        if (error == ENOENT && DirectoryRemoved(at)) return R::Failure(ERROR_PATH_NOT_FOUND);
        if (error == ELOOP) return R::Failure(ERROR_ACCESS_DENIED);
        return R::Failure(WinErrorAt(error, at, name));
    }
    if (plainFileOnly) {
        if (const WinError error = KeepPlainFile(fd); error != ERROR_SUCCESS) {
            ::close(fd);
            return R::Failure(error);
        }
    }
    if (created && (flags & O_CREAT) != 0) NoteNameAdded(at, name);
    return fd;
}

}  // namespace

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), written_(std::exchange(other.written_, 0)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        written_ = std::exchange(other.written_, 0);
    }
    return *this;
}

File::~File() { Close(); }

Result<File> File::Create(const std::string& windowsPath, std::uint32_t access, std::uint32_t disposition) {
    if (!IsValidDisposition(disposition)) return Result<File>::Failure(ERROR_INVALID_PARAMETER);
    auto resolved = ResolvePath(windowsPath);
    if (!resolved) return Result<File>::Failure(resolved.Error());
    return Open(*resolved, access, disposition);
}

Result<File> File::Open(const ResolvedPath& resolved, std::uint32_t access, std::uint32_t disposition) {
    if (!IsValidDisposition(disposition)) return Result<File>::Failure(ERROR_INVALID_PARAMETER);
    if (resolved.kind == EntryKind::OpaqueLink || resolved.kind == EntryKind::Directory)
        return Result<File>::Failure(ERROR_ACCESS_DENIED);
    if (WinError error = MediumOpenError(resolved, access, disposition)) return Result<File>::Failure(error);
    // A link inside the drives is opened where its chain ends.
    struct stat status = resolved.status;
    bool exists = resolved.Exists();
    if (resolved.isLink) {
        exists =
            ::fstatat(resolved.TargetDirectoryFd(), resolved.targetName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // An open that may create or write the file is a change; the journal keeps the old
    // content by linking it, and the open below then gives the name a file of its own.
    if ((access & GENERIC_WRITE) != 0 || disposition != OPEN_EXISTING) {
        NoteChange(resolved);
        // The journal's link is a second name: looked at again, so the open below sees it.
        if (exists && !resolved.isLink)
            (void)::fstatat(resolved.DirectoryFd(), resolved.name.c_str(), &status, AT_SYMLINK_NOFOLLOW);
    }
    auto fd = OpenEntry(resolved.targetDirectory, resolved.targetName, resolved.host, exists, resolved.isLink, status,
                        access, disposition, true);
    if (!fd) return Result<File>::Failure(fd.Error());
    return File(*fd);
}

Result<File> File::CreateHost(const fs::path& hostPath, std::uint32_t access, std::uint32_t disposition) {
    fs::path parent = hostPath.parent_path();
    if (parent.empty()) parent = ".";
    const int directory = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return Result<File>::Failure(errno == ENOENT ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(errno));
    const SharedFd held = ShareFd(directory);
    std::string name = hostPath.filename().string();
    // The tools' own files: a link at the path is followed, as the host's programs do.
    struct stat status {};
    bool exists = ::fstatat(directory, name.c_str(), &status, 0) == 0;
    struct stat linkStatus {};
    const bool isLink =
        ::fstatat(directory, name.c_str(), &linkStatus, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(linkStatus.st_mode);
    if (isLink) {
        char buffer[PATH_MAX];
        if (::realpath(hostPath.c_str(), buffer) != nullptr) return CreateHost(buffer, access, disposition);
    }
    auto fd = OpenEntry(held, name, hostPath, exists, false, status, access, disposition, false);
    if (!fd) return Result<File>::Failure(fd.Error());
    return File(*fd);
}

Result<File> File::OpenAt(int directory, const std::string& name, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Result<File>::Failure(WinErrorAt(errno, directory, name));
    return File(fd);
}

Result<std::size_t> File::Read(void* buffer, std::size_t size) {
    if (fd_ < 0) return Result<std::size_t>::Failure(ERROR_INVALID_HANDLE);
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result<std::size_t>::Failure(WinErrorFromErrno(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::optional<std::size_t> File::ReadIfInMemory(void* buffer, std::size_t size) {
    if (fd_ < 0) return std::nullopt;
    iovec part{buffer, size};
    ssize_t n;
    do {
        n = ::preadv2(fd_, &part, 1, -1, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    // EAGAIN: the data is on the disk; other errors are for the ordinary read to report.
    if (n < 0) return std::nullopt;
    return static_cast<std::size_t>(n);
}

Result<std::size_t> File::Write(const void* buffer, std::size_t size) {
    if (fd_ < 0) return Result<std::size_t>::Failure(ERROR_INVALID_HANDLE);
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result<std::size_t>::Failure(WinErrorFromErrno(errno));
        }
        if (n == 0) return Result<std::size_t>::Failure(ERROR_DISK_FULL);
        done += static_cast<std::size_t>(n);
    }
    written_ += done;
    return done;
}

Result<std::size_t> File::CopyTo(File& destination, std::size_t size, CopySide* failedSide) {
    using R = Result<std::size_t>;
    auto fail = [failedSide](CopySide side, WinError error) {
        if (failedSide != nullptr) *failedSide = side;
        return R::Failure(error);
    };
    if (fd_ < 0) return fail(CopySide::Read, ERROR_INVALID_HANDLE);
    if (destination.fd_ < 0) return fail(CopySide::Write, ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    bool inKernel = true;
    while (done < size) {
        if (inKernel) {
            const std::size_t wanted = size - done;
            ssize_t n = ::copy_file_range(fd_, nullptr, destination.fd_, nullptr, wanted, 0);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                destination.written_ += static_cast<std::uint64_t>(n);
                // A short count is the end of the file, or near it: the caller's next call
                // finds out, and the system is not asked twice.
                if (static_cast<std::size_t>(n) < wanted) break;
                continue;
            }
            if (n == 0) break;
            if (errno == EINTR) continue;
            const int error = errno;
            if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS)
                return fail(CopySide::Write, WinErrorFromErrno(error));
            // Other file systems, pipes and old kernels: the same bytes through user space.
            if (error != EXDEV && error != EINVAL && error != ENOSYS && error != EOPNOTSUPP && error != EBADF)
                return fail(CopySide::Read, WinErrorFromErrno(error));
            inKernel = false;
        }
        char buffer[65536];
        const std::size_t wanted = std::min(sizeof buffer, size - done);
        // One read, not Read's loop: a pipe delivers what it has, and the caller gets
        // control back instead of waiting here for the rest of the slice.
        const ssize_t got = ::read(fd_, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(CopySide::Read, WinErrorFromErrno(errno));
        if (got == 0) break;
        auto written = destination.Write(buffer, static_cast<std::size_t>(got));
        if (!written) return fail(CopySide::Write, written.Error());
        done += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < wanted) break;
    }
    return done;
}

WinError File::CopyWholeTo(File& destination, std::uint64_t size) {
    for (std::uint64_t left = size; left > 0;) {
        const auto copied = CopyTo(destination, static_cast<std::size_t>(left));
        if (!copied) return copied.Error();
        if (*copied == 0) break;
        left -= *copied;
    }
    return ERROR_SUCCESS;
}

Result<std::uint64_t> File::Seek(std::int64_t offset, SeekOrigin origin) {
    if (fd_ < 0) return Result<std::uint64_t>::Failure(ERROR_INVALID_HANDLE);
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0)
        return Result<std::uint64_t>::Failure(errno == EINVAL ? ERROR_INVALID_PARAMETER : WinErrorFromErrno(errno));
    return static_cast<std::uint64_t>(position);
}

Result<File::Facts> File::SizeAndTime() const {
    struct stat status {};
    if (fd_ < 0) return Result<Facts>::Failure(ERROR_INVALID_HANDLE);
    if (::fstat(fd_, &status) != 0) return Result<Facts>::Failure(WinErrorFromErrno(errno));
    return Facts{static_cast<std::uint64_t>(status.st_size),
                 FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec), S_ISREG(status.st_mode)};
}

Result<std::uint64_t> File::Size() const {
    auto facts = SizeAndTime();
    if (!facts) return Result<std::uint64_t>::Failure(facts.Error());
    return facts->size;
}

Result<FileTime> File::LastWriteTime() const {
    auto facts = SizeAndTime();
    if (!facts) return Result<FileTime>::Failure(facts.Error());
    return facts->lastWrite;
}

WinError File::SetLastWriteTime(FileTime time) {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = UnixFromFileTime(time);
    times[1].tv_nsec = static_cast<long>(time.ticks % 10'000'000) * 100;
    if (::futimens(fd_, times) != 0) return WinErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

WinError File::Flush() {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return WinErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

void File::StartWriteback() {
    // Files under a megabyte (profiles, the registry's text files, most of a copy run's)
    // gain less than the hand-over costs: the final sync writes them together, and an INI
    // file is often replaced again before then.
    constexpr std::uint64_t kWorthStarting = 1024 * 1024;
    if (fd_ >= 0 && written_ >= kWorthStarting) StartWritebackSoon(fd_);
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

WinError File::CloseChecked() {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    // A network file system may report a failed write only now.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? ERROR_SUCCESS : WinErrorFromErrno(errno);
}

}  // namespace platform::kernel
