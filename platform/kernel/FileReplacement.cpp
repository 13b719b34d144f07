#include "platform/kernel/FileReplacement.h"

#include "platform/kernel/AccessDenial.h"
#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/WriteSync.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <csignal>

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The temporary file is hidden (a leading dot) and never has the name of a file that a
// Windows path could mean, so that a crash leaves nothing a script would mistake for data.
std::string TemporaryName(const std::string& target) {
    // The engine never writes files in a forked child, so the process id is asked once.
    static const std::string pid = std::to_string(::getpid());
    return "." + target + ".~" + pid + '-' + std::to_string(temporaryCounter++);
}

// Whether the name is a temporary of FileReplacement for the file, and its process id.
std::optional<pid_t> TemporaryOwner(const std::string& name, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".~";
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() + dash || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Whether the process still runs. A killed process that its parent has not collected yet
// stays a zombie, which kill(2) still finds; it writes nothing any more, so it counts as
// gone. A process of another user (EPERM) runs.
bool ProcessRuns(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno != ESRCH;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    char buffer[512];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length <= 0) return true;
    // The state follows the command name in parentheses, which may itself hold ")".
    const std::string_view stat(buffer, static_cast<std::size_t>(length));
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

// Temporaries of processes that are gone were left by a kill: nobody will finish them.
// Each directory is looked through once per machine; the ones this run leaves are its own.
// A directory made during the run holds no leftovers, so an inode number used again is
// no directory missed.
void RemoveStaleTemporaries(int directory) {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> cleaned;
    static std::uint64_t cleanedFor = 0;
    struct stat status {};
    if (::fstat(directory, &status) != 0) return;
    {
        const std::lock_guard lock(mutex);
        if (cleanedFor != Machine::Generation()) {
            cleaned.clear();
            cleanedFor = Machine::Generation();
        }
        if (!cleaned.insert({status.st_dev, status.st_ino}).second) return;
    }
    const DirectoryListing listing = ListDirectoryAt(directory);
    if (!listing) return;
    while (dirent* entry = ::readdir(listing.get())) {
        if (FileReplacement::IsLeftOver(entry->d_name)) ::unlinkat(directory, entry->d_name, 0);
    }
}

int OpenTemporary(int directory, const std::string& target, bool exists, mode_t mode, std::string& temporary) {
    // Beside a new file the index of new names has read the directory, leftovers included.
    if (exists) RemoveStaleTemporaries(directory);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        int fd;
        do {
            fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          exists ? 0600 : 0666);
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

void SyncDirectory(int directory) {
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Where the kernel says an entry of a directory held open is, for the journal's record.
fs::path HostPathAt(int directory, const std::string& name) {
    char buffer[PATH_MAX];
    const std::string procLink = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(procLink.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return fs::path(name);
    return fs::path(std::string(buffer, static_cast<std::size_t>(length))) / name;
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : directory_(std::move(other.directory_)),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      content_(std::move(other.content_)),
      writeError_(other.writeError_) {
    other.temporary_.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Discard();
        directory_ = std::move(other.directory_);
        name_ = std::move(other.name_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
        content_ = std::move(other.content_);
        writeError_ = other.writeError_;
    }
    return *this;
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
    content_.Close();
    if (!temporary_.empty() && directory_) ::unlinkat(directory_->Get(), temporary_.c_str(), 0);
    temporary_.clear();
}

Result<FileReplacement> FileReplacement::Begin(const std::string& windowsPath) {
    auto resolved = ResolvePath(windowsPath);
    if (!resolved) return Result<FileReplacement>::Failure(resolved.Error());
    return Begin(*resolved);
}

Result<FileReplacement> FileReplacement::Begin(const ResolvedPath& resolved) {
    using R = Result<FileReplacement>;
    if (resolved.writeProtected) return R::Failure(ERROR_WRITE_PROTECT);
    if (resolved.IsRoot() || resolved.kind == EntryKind::Directory || resolved.kind == EntryKind::OpaqueLink) {
        return R::Failure(ERROR_ACCESS_DENIED);
    }
    struct stat status = resolved.status;
    bool exists = resolved.Exists();
    if (exists) {
        // Opening for writing says whether the file may change (read-only, in use)
        // without changing it.
        const ChangeNotesPaused probing;
        auto probe = File::Open(resolved, GENERIC_WRITE, OPEN_EXISTING);
        if (!probe) return R::Failure(probe.Error());
        // The probe may have given a hard-linked name a file of its own.
        if (::fstat(probe->fd_, &status) != 0) return R::Failure(WinErrorFromErrno(errno));
    }
    // A link inside the drives keeps pointing at its file: the file is replaced, not the link.
    if (resolved.isLink) {
        exists = exists && ::fstatat(resolved.TargetDirectoryFd(), resolved.targetName.c_str(), &status,
                                     AT_SYMLINK_NOFOLLOW) == 0;
        const fs::path target = HostPathAt(resolved.TargetDirectoryFd(), resolved.targetName);
        return BeginAt(resolved.targetDirectory, resolved.targetName, target, exists ? &status : nullptr);
    }
    return BeginAt(resolved.directory, resolved.name, resolved.host, exists ? &status : nullptr);
}

Result<FileReplacement> FileReplacement::BeginAt(SharedFd directory, std::string name, fs::path host,
                                                 const struct stat* existing) {
    using R = Result<FileReplacement>;
    FileReplacement replacement;
    // The journal keeps the old file now: the rename of Commit puts a new inode in its place.
    NoteChange(directory->Get(), name, host, existing == nullptr);
    const int fd = OpenTemporary(directory->Get(), name, existing != nullptr, existing ? existing->st_mode : 0,
                                 replacement.temporary_);
    replacement.directory_ = std::move(directory);
    replacement.name_ = std::move(name);
    if (fd < 0) {
        replacement.temporary_.clear();
        return R::Failure(WinErrorAt(errno, replacement.directory_->Get(), replacement.name_));
    }
    replacement.content_ = File(fd);
    return replacement;
}

Result<FileReplacement> FileReplacement::BeginHost(const fs::path& hostPath) {
    using R = Result<FileReplacement>;
    fs::path parent = hostPath.parent_path();
    if (parent.empty()) parent = ".";
    const int directory = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return R::Failure(WinErrorFromErrno(errno));
    SharedFd held = ShareFd(directory);
    const std::string name = hostPath.filename().string();
    struct stat status {};
    const bool exists = ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(status.st_mode)) return R::Failure(ERROR_ACCESS_DENIED);
    return BeginAt(std::move(held), name, hostPath, exists && S_ISREG(status.st_mode) ? &status : nullptr);
}

WinError FileReplacement::ReplaceHost(const fs::path& hostPath, std::string_view bytes) {
    auto replacement = BeginHost(hostPath);
    if (!replacement) return replacement.Error();
    replacement->Write(bytes);
    return replacement->Commit(Durability::Immediate);
}

WinError FileReplacement::Replace(const std::string& windowsPath, std::string_view bytes) {
    auto replacement = Begin(windowsPath);
    if (!replacement) return replacement.Error();
    replacement->Write(bytes);
    return replacement->Commit();
}

bool FileReplacement::Write(std::string_view bytes) {
    if (writeError_ != ERROR_SUCCESS) return false;
    auto written = content_.Write(bytes.data(), bytes.size());
    if (!written) writeError_ = written.Error();
    return written.Ok();
}

bool FileReplacement::IsTemporaryName(const std::string& name) {
    const std::size_t marker = name.rfind(".~");
    return name.size() > 1 && name[0] == '.' && marker != std::string::npos && marker > 1 &&
           TemporaryOwner(name, name.substr(1, marker - 1)).has_value();
}

bool FileReplacement::IsLeftOver(const std::string& name) {
    const std::size_t marker = name.rfind(".~");
    if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker <= 1) return false;
    const auto owner = TemporaryOwner(name, name.substr(1, marker - 1));
    return owner && !ProcessRuns(*owner);
}

WinError FileReplacement::Commit(Durability durability) {
    const bool synced = durability == Durability::Immediate;
    WinError error = content_.IsOpen() ? writeError_ : ERROR_INVALID_HANDLE;
    if (error == ERROR_SUCCESS && synced) error = content_.Flush();
    if (error == ERROR_SUCCESS && !synced) content_.StartWriteback();
    if (error == ERROR_SUCCESS) error = content_.CloseChecked();
    if (error == ERROR_SUCCESS) {
        const int directory = directory_->Get();
        if (::renameat(directory, temporary_.c_str(), directory, name_.c_str()) != 0) {
            error = WinErrorAt(errno, directory, name_);
        } else {
            temporary_.clear();
            // One look at the directory serves the index of its names and the final sync.
            struct stat status {};
            if (::fstat(directory, &status) == 0) {
                NoteNameAdded(status, name_);
                if (!synced) NoteWrite(directory, status);
            }
            if (synced) SyncDirectory(directory);
        }
    }
    Discard();
    return error;
}

}  // namespace platform::kernel
