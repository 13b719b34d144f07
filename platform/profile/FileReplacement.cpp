/*
 * Begin resolves the path, probes the existing file and opens a temporary one beside the target;
 * Write appends to it, and Commit flushes, closes and renames it. The object owns the descriptor
 * and the temporary name, and Discard releases whichever of them is still held, from the
 * destructor as well as from Commit. A write error is remembered in writeError_, so Commit refuses
 * to rename incomplete content.
 */
#include "platform/profile/FileReplacement.h"

#include "platform/kernel/File.h"
#include "platform/kernel/PathResolution.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {

namespace fs = std::filesystem;
using kernel::WinError;

namespace {

// Atomic, so that threads replacing files at the same time get different names within the process.
std::atomic<unsigned> temporaryCounter{0};

// The temporary file is hidden (a leading dot) and never has the name of a file that a
// Windows path could mean, so that a crash leaves nothing a script would mistake for data.
fs::path TemporaryBeside(const fs::path& target) {
    // For a.ini, process 12 and counter 0 this gives ".a.ini.~12-0" in the same directory, where a
    // rename need not cross file systems.
    return target.parent_path() / ("." + target.filename().string() + ".~" + std::to_string(::getpid()) + "-" +
                                   std::to_string(temporaryCounter++));
}

int OpenTemporary(const fs::path& target, bool exists, mode_t mode, fs::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryBeside(target);
        int fd;
        do {
            // O_EXCL refuses a name that is already taken, and the loop then tries the next
            // counter value. A replacement starts as 0600, so other users cannot open it before
            // fchmod sets the old file's mode; a new file gets 0666 less the umask.
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // The new file keeps the permissions of the one it replaces.
            if (exists) ::fchmod(fd, mode & 07777);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The rename itself survives a crash only once the directory is flushed. Failure is ignored, since
// the new file is already in place.
void SyncDirectory(const fs::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      writeError_(other.writeError_) {
    // A moved-from path has no guaranteed value; left filled, it would make the other object's
    // destructor delete the file this one now owns.
    other.temporary_.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        // Drops this object's own unfinished replacement before its descriptor and name are
        // overwritten.
        Discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        fd_ = std::exchange(other.fd_, -1);
        writeError_ = other.writeError_;
    }
    return *this;
}

FileReplacement::~FileReplacement() { Discard(); }

// May be called repeatedly: both members are reset, so a second call does nothing.
void FileReplacement::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

kernel::Result<FileReplacement> FileReplacement::Begin(const std::string& windowsPath) {
    using R = kernel::Result<FileReplacement>;
    auto resolved = kernel::ResolvePath(windowsPath);
    if (!resolved) return R::Failure(resolved.Error());
    if (resolved->IsRoot() || resolved->kind == kernel::EntryKind::Directory ||
        resolved->kind == kernel::EntryKind::OpaqueLink) {
        return R::Failure(kernel::ERROR_ACCESS_DENIED);
    }
    FileReplacement replacement;
    replacement.target_ = resolved->host;
    const bool exists = resolved->Exists();
    if (exists) {
        // Opening for writing says whether the file may change (read-only, in use)
        // without changing it.
        auto probe = kernel::File::Create(windowsPath, kernel::GENERIC_WRITE, kernel::OPEN_EXISTING);
        if (!probe) return R::Failure(probe.Error());
        // A link inside the drives keeps pointing at its file: the file is replaced, not the link.
        if (resolved->isLink) {
            char buffer[PATH_MAX];
            if (::realpath(resolved->host.c_str(), buffer) == nullptr)
                return R::Failure(kernel::WinErrorFromErrno(errno));
            // The temporary file must lie beside the real file, not beside the link.
            replacement.target_ = buffer;
        }
    }
    replacement.fd_ = OpenTemporary(replacement.target_, exists, resolved->status.st_mode, replacement.temporary_);
    if (replacement.fd_ < 0) {
        // After EEXIST the name belongs to somebody else's file, which the destructor would
        // otherwise delete.
        replacement.temporary_.clear();
        return R::Failure(kernel::WinErrorFromErrno(errno));
    }
    return replacement;
}

WinError FileReplacement::Replace(const std::string& windowsPath, std::string_view bytes) {
    auto replacement = Begin(windowsPath);
    if (!replacement) return replacement.Error();
    // The result can be ignored, because Commit returns the remembered error.
    replacement->Write(bytes);
    return replacement->Commit();
}

bool FileReplacement::Write(std::string_view bytes) {
    if (fd_ < 0 && writeError_ == kernel::ERROR_SUCCESS) writeError_ = kernel::ERROR_INVALID_HANDLE;
    while (writeError_ == kernel::ERROR_SUCCESS && !bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = n < 0 ? kernel::WinErrorFromErrno(errno) : kernel::ERROR_DISK_FULL;
            break;
        }
        // A write may take only part: of 100 bytes with 60 written, the last 40 go in the next
        // round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return writeError_ == kernel::ERROR_SUCCESS;
}

WinError FileReplacement::Commit() {
    WinError error = fd_ < 0 ? kernel::ERROR_INVALID_HANDLE : writeError_;
    // EINVAL and EROFS mean that the file does not support flushing, which is no reason to give up
    // the replacement.
    if (error == kernel::ERROR_SUCCESS && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        error = kernel::WinErrorFromErrno(errno);
    // Closing can still report a write error, so it comes before the rename. The exchange keeps
    // Discard from closing the descriptor again, and an earlier error takes precedence.
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0 && error == kernel::ERROR_SUCCESS)
        error = kernel::WinErrorFromErrno(errno);
    if (error == kernel::ERROR_SUCCESS) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = kernel::WinErrorFromErrno(errno);
        } else {
            // The temporary name no longer exists after the rename, so Discard must not unlink it.
            temporary_.clear();
            SyncDirectory(target_.parent_path());
        }
    }
    Discard();
    return error;
}

}  // namespace platform::profile
