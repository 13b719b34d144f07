#include "platform/kernel/NameIndex.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/ShortName.h"
#include "platform/kernel/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::kernel {

namespace {

struct DirectoryKey {
    dev_t device;
    ino_t inode;
    bool operator==(const DirectoryKey&) const = default;
};

struct DirectoryKeyHash {
    std::size_t operator()(const DirectoryKey& key) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31 +
                                          static_cast<std::uint64_t>(key.device));
    }
};

// A directory's entries changed when its change time moved.
struct Stamp {
    struct timespec changed {};
    bool operator==(const Stamp& other) const {
        return changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct IndexedDirectory {
    Stamp stamp;
    // Folded Windows name to the host names that fold to it, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> byName;
    bool aliasesBuilt = false;
    std::unordered_map<std::string, std::string> byAlias;      // folded alias to host name
    std::unordered_map<std::string, std::string> aliasOfHost;  // host name to alias
    std::uint64_t lastUse = 0;
};

// Enough for every directory a run works in at once; the least used one goes first.
constexpr std::size_t kMaxDirectories = 256;

std::mutex indexMutex;
std::unordered_map<DirectoryKey, IndexedDirectory, DirectoryKeyHash> directories;
std::uint64_t useCounter = 0;
// Inode numbers are used again once a directory is gone: what was kept for one machine is
// dropped when the next opens.
std::uint64_t indexedFor = 0;

// The folded key of a host name, or nothing for a name that no Windows name can denote.
bool FoldedKey(std::string_view hostName, std::string& key) {
    bool exact = true;
    key = ToUpperAscii(WindowsNameOf(hostName, &exact));
    return exact;
}

void AddName(IndexedDirectory& directory, std::string_view hostName) {
    std::string key;
    if (!FoldedKey(hostName, key)) return;
    auto& names = directory.byName[key];
    auto at = std::lower_bound(names.begin(), names.end(), hostName);
    if (at == names.end() || *at != hostName) names.insert(at, std::string(hostName));
    directory.aliasesBuilt = false;
}

void RemoveName(IndexedDirectory& directory, std::string_view hostName) {
    std::string key;
    if (!FoldedKey(hostName, key)) return;
    auto found = directory.byName.find(key);
    if (found == directory.byName.end()) return;
    std::erase(found->second, hostName);
    if (found->second.empty()) directory.byName.erase(found);
    directory.aliasesBuilt = false;
}

[[nodiscard]] WinError ReadNames(int handle, IndexedDirectory& directory) {
    const DirectoryListing listing = ListDirectoryAt(handle);
    if (!listing) return WinErrorFromErrno(errno);
    directory.byName.clear();
    directory.aliasesBuilt = false;
    while (dirent* entry = ::readdir(listing.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (FileReplacement::IsTemporaryName(std::string(name))) {
            // A killed run's leftover goes when its directory is first read.
            if (FileReplacement::IsLeftOver(std::string(name))) ::unlinkat(handle, entry->d_name, 0);
            continue;
        }
        AddName(directory, name);
    }
    return ERROR_SUCCESS;
}

void BuildAliases(IndexedDirectory& directory, const StoredShortNames& stored) {
    directory.byAlias.clear();
    directory.aliasOfHost.clear();
    directory.aliasesBuilt = true;
    if (stored) {
        for (const auto& [alias, host] : stored()) {
            directory.byAlias.emplace(ToUpperAscii(alias), host);
            directory.aliasOfHost.emplace(host, alias);
        }
        return;
    }
    std::vector<std::string> hosts;
    std::vector<std::string> windows;
    for (const auto& [key, names] : directory.byName) {
        for (const std::string& host : names) {
            hosts.push_back(host);
            windows.push_back(WindowsNameOf(host));
        }
    }
    const std::vector<std::string> aliases = GenerateShortNames(windows);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (aliases[i].empty()) continue;
        directory.byAlias.emplace(ToUpperAscii(aliases[i]), hosts[i]);
        directory.aliasOfHost.emplace(hosts[i], aliases[i]);
    }
}

void EvictLeastUsed() {
    auto least = std::min_element(directories.begin(), directories.end(),
                                  [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    if (least != directories.end()) directories.erase(least);
}

// The index of the directory, read again when it changed; the lock is held by the caller.
Result<IndexedDirectory*> Current(int handle) {
    using R = Result<IndexedDirectory*>;
    struct stat status {};
    if (::fstat(handle, &status) != 0) return R::Failure(WinErrorFromErrno(errno));
    // Removed while held: no name is in it, and none can be made there.
    if (S_ISDIR(status.st_mode) && status.st_nlink == 0) return R::Failure(ERROR_PATH_NOT_FOUND);
    if (indexedFor != Machine::Generation()) {
        directories.clear();
        indexedFor = Machine::Generation();
    }
    const DirectoryKey key{status.st_dev, status.st_ino};
    const Stamp stamp{status.st_ctim};
    auto found = directories.find(key);
    if (found == directories.end()) {
        if (directories.size() >= kMaxDirectories) EvictLeastUsed();
        found = directories.emplace(key, IndexedDirectory{}).first;
        found->second.stamp.changed.tv_nsec = -1;
    }
    IndexedDirectory& directory = found->second;
    directory.lastUse = ++useCounter;
    if (!(directory.stamp == stamp)) {
        if (const WinError error = ReadNames(handle, directory); error != ERROR_SUCCESS) {
            directories.erase(found);
            return R::Failure(error);
        }
        directory.stamp = stamp;
    }
    return &directory;
}

// After our own change: the index holds it already, and the directory's new change time
// is the one it is current for.
template <typename Change>
void Follow(const struct stat& status, Change change) {
    const std::lock_guard lock(indexMutex);
    auto found = directories.find(DirectoryKey{status.st_dev, status.st_ino});
    if (found == directories.end()) return;
    change(found->second);
    found->second.stamp = Stamp{status.st_ctim};
}

}  // namespace

Result<std::string> FindFoldedName(int handle, std::string_view windowsName, const StoredShortNames& stored) {
    using R = Result<std::string>;
    const std::lock_guard lock(indexMutex);
    auto directory = Current(handle);
    if (!directory) return R::Failure(directory.Error());
    const std::string key = ToUpperAscii(windowsName);
    if (auto found = (*directory)->byName.find(key); found != (*directory)->byName.end()) return found->second.front();
    // Generated aliases always hold "~"; a medium's own may not.
    if (!stored && windowsName.find('~') == std::string_view::npos) return std::string();
    if (!(*directory)->aliasesBuilt) BuildAliases(**directory, stored);
    if (auto found = (*directory)->byAlias.find(key); found != (*directory)->byAlias.end()) return found->second;
    return std::string();
}

Result<std::string> ShortNameOf(int handle, const std::string& hostName, const StoredShortNames& stored) {
    using R = Result<std::string>;
    const std::lock_guard lock(indexMutex);
    auto directory = Current(handle);
    if (!directory) return R::Failure(directory.Error());
    if (!(*directory)->aliasesBuilt) BuildAliases(**directory, stored);
    auto found = (*directory)->aliasOfHost.find(hostName);
    return found == (*directory)->aliasOfHost.end() ? std::string() : found->second;
}

void NoteNameAdded(const struct stat& directoryStatus, std::string_view hostName) {
    Follow(directoryStatus, [&](IndexedDirectory& directory) { AddName(directory, hostName); });
}

void NoteNameAdded(int handle, std::string_view hostName) {
    struct stat status {};
    if (::fstat(handle, &status) == 0) NoteNameAdded(status, hostName);
}

void NoteNameRemoved(int handle, std::string_view hostName) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return;
    Follow(status, [&](IndexedDirectory& directory) { RemoveName(directory, hostName); });
}

}  // namespace platform::kernel
