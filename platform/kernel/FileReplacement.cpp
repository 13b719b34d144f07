#include "platform/kernel/FileReplacement.h"

#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/File.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The temporary file is hidden (a leading dot) and never has the name of a file that a
// Windows path could mean, so that a crash leaves nothing a script would mistake for data.
fs::path TemporaryBeside(const fs::path& target) {
    std::string name = ".";
    name += target.filename().native();
    name += ".~";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(temporaryCounter++);
    return target.parent_path() / name;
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

// Temporaries of processes that are gone were left by a kill: nobody will finish them.
// Each directory is looked through once per run; the ones this run leaves are its own.
void RemoveStaleTemporaries(const fs::path& target) {
    static std::mutex mutex;
    static std::set<fs::path> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(target.parent_path()).second) return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        const auto owner = TemporaryOwner(entry.path().filename().string(), target.filename().string());
        if (owner && ::kill(*owner, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
    }
}

int OpenTemporary(const fs::path& target, bool exists, mode_t mode, fs::path& temporary) {
    RemoveStaleTemporaries(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryBeside(target);
        int fd;
        do {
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
      content_(std::move(other.content_)),
      writeError_(other.writeError_) {
    other.temporary_.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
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
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

Result<FileReplacement> FileReplacement::Begin(const std::string& windowsPath) {
    using R = Result<FileReplacement>;
    auto resolved = ResolvePath(windowsPath);
    if (!resolved) return R::Failure(resolved.Error());
    if (resolved->writeProtected) return R::Failure(ERROR_WRITE_PROTECT);
    if (resolved->IsRoot() || resolved->kind == EntryKind::Directory || resolved->kind == EntryKind::OpaqueLink) {
        return R::Failure(ERROR_ACCESS_DENIED);
    }
    FileReplacement replacement;
    replacement.target_ = resolved->host;
    const bool exists = resolved->Exists();
    if (exists) {
        // Opening for writing says whether the file may change (read-only, in use)
        // without changing it.
        const ChangeNotesPaused probing;
        auto probe = File::Create(windowsPath, GENERIC_WRITE, OPEN_EXISTING);
        if (!probe) return R::Failure(probe.Error());
        // A link inside the drives keeps pointing at its file: the file is replaced, not the link.
        if (resolved->isLink) {
            char buffer[PATH_MAX];
            if (::realpath(resolved->host.c_str(), buffer) == nullptr) return R::Failure(WinErrorFromErrno(errno));
            replacement.target_ = buffer;
        }
    }
    // The journal keeps the old file now: the rename of Commit puts a new inode in its place.
    NoteChange(replacement.target_);
    const int fd = OpenTemporary(replacement.target_, exists, resolved->status.st_mode, replacement.temporary_);
    if (fd < 0) {
        replacement.temporary_.clear();
        return R::Failure(WinErrorFromErrno(errno));
    }
    replacement.content_ = File(fd);
    return replacement;
}

Result<FileReplacement> FileReplacement::BeginHost(const fs::path& hostPath) {
    using R = Result<FileReplacement>;
    struct stat status {};
    const bool exists = ::lstat(hostPath.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) return R::Failure(ERROR_ACCESS_DENIED);
    FileReplacement replacement;
    replacement.target_ = hostPath;
    const int fd = OpenTemporary(hostPath, exists && S_ISREG(status.st_mode), status.st_mode, replacement.temporary_);
    if (fd < 0) {
        replacement.temporary_.clear();
        return R::Failure(WinErrorFromErrno(errno));
    }
    replacement.content_ = File(fd);
    return replacement;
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

WinError FileReplacement::Commit(Durability durability) {
    const bool synced = durability == Durability::Immediate;
    WinError error = content_.IsOpen() ? writeError_ : ERROR_INVALID_HANDLE;
    if (error == ERROR_SUCCESS && synced) error = content_.Flush();
    if (error == ERROR_SUCCESS && !synced) content_.StartWriteback();
    if (error == ERROR_SUCCESS) error = content_.CloseChecked();
    if (error == ERROR_SUCCESS) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = WinErrorFromErrno(errno);
        } else {
            temporary_.clear();
            if (synced) {
                SyncDirectory(target_.parent_path());
            } else {
                NoteWrite(target_);
            }
        }
    }
    Discard();
    return error;
}

}  // namespace platform::kernel
