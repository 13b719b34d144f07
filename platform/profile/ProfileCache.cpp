#include "platform/profile/ProfileCache.h"

#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/PathResolution.h"

#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <optional>

namespace platform::profile {

namespace {

// The change time is part of it because no program can set it: a file that anyone has
// changed since, even keeping its size and modification time, is read again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    bool operator==(const FileIdentity& other) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// None for a missing file or anything else than a plain file: those are never cached.
std::optional<FileIdentity> IdentityOf(const std::string& windowsPath, std::filesystem::path* hostPath = nullptr) {
    auto resolved = kernel::ResolvePath(windowsPath);
    if (!resolved || resolved->kind != kernel::EntryKind::File) return std::nullopt;
    if (hostPath != nullptr) *hostPath = resolved->host;
    return IdentityOf(resolved->status);
}

// The file just replaced: its host path is known when it existed before, which saves
// resolving the Windows path again.
std::optional<FileIdentity> IdentityAfterReplacement(const std::string& windowsPath,
                                                     const std::filesystem::path& hostPath) {
    struct stat status {};
    if (hostPath.empty() || ::lstat(hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return IdentityOf(windowsPath);
    return IdentityOf(status);
}

struct Cache {
    std::mutex mutex;
    bool valid = false;
    std::string path;
    FileIdentity identity;
    // The host file behind the path when it was last looked at; empty for a missing one.
    std::filesystem::path host;
    ProfileText text;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The profile of the file, from the cache when it is still that file's; none when the file
// cannot be read. Called with the cache locked.
ProfileText* Load(Cache& cache, const std::string& windowsPath) {
    std::filesystem::path host;
    const std::optional<FileIdentity> identity = IdentityOf(windowsPath, &host);
    cache.host = host;
    if (cache.valid && identity && cache.path == windowsPath && cache.identity == *identity) return &cache.text;
    cache.valid = false;
    auto bytes = kernel::ReadFileBytes(windowsPath);
    if (bytes) {
        cache.text = ProfileText(std::move(*bytes));
    } else if (bytes.Error() == kernel::ERROR_FILE_NOT_FOUND) {
        cache.text = ProfileText();
    } else {
        return nullptr;
    }
    cache.path = windowsPath;
    if (identity) {
        cache.identity = *identity;
        cache.valid = true;
    }
    return &cache.text;
}

}  // namespace

bool ReadProfile(const std::string& windowsPath, const std::function<void(const ProfileText&)>& read) {
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    const ProfileText* text = Load(cache, windowsPath);
    if (text == nullptr) return false;
    read(*text);
    return true;
}

bool ChangeProfile(const std::string& windowsPath, const std::function<bool(ProfileText&)>& change) {
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    ProfileText* text = Load(cache, windowsPath);
    if (text == nullptr) return false;
    if (!change(*text)) return true;
    // Until the new file is known, the cached text is ahead of the file.
    cache.valid = false;
    if (kernel::FileReplacement::Replace(windowsPath, text->Bytes()) != kernel::ERROR_SUCCESS) return false;
    if (const std::optional<FileIdentity> identity = IdentityAfterReplacement(windowsPath, cache.host)) {
        cache.identity = *identity;
        cache.valid = true;
    }
    return true;
}

}  // namespace platform::profile
