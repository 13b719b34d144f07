// The fuser-like scan of /proc behind ERROR_SHARING_VIOLATION.
#include "platform/kernel/FileUse.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::kernel {

namespace {

using DirPtr = std::unique_ptr<DIR, int (*)(DIR*)>;

bool IsNumber(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

bool HoldsOpen(const std::string& processDirectory, const struct stat& file) {
    std::string fdDirectory = processDirectory + "/fd";
    DirPtr dir(::opendir(fdDirectory.c_str()), ::closedir);
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir.get())) {
        if (!IsNumber(entry->d_name)) continue;
        struct stat status {};
        std::string fdPath = fdDirectory + "/" + entry->d_name;
        if (::stat(fdPath.c_str(), &status) == 0 && status.st_ino == file.st_ino && status.st_dev == file.st_dev)
            return true;
    }
    return false;
}

// The device numbers in maps may be those of the file system below an overlay, so a
// mapping also counts when its inode and path agree.
bool HoldsMapped(const std::string& processDirectory, const struct stat& file, const std::string& canonicalPath) {
    std::string mapsPath = processDirectory + "/maps";
    std::unique_ptr<FILE, int (*)(FILE*)> maps(std::fopen(mapsPath.c_str(), "re"), std::fclose);
    if (!maps) return false;
    char line[PATH_MAX + 256];
    while (std::fgets(line, sizeof line, maps.get()) != nullptr) {
        unsigned major = 0;
        unsigned minor = 0;
        std::uintmax_t inode = 0;
        int consumed = 0;
        if (std::sscanf(line, "%*s %*s %*s %x:%x %ju %n", &major, &minor, &inode, &consumed) < 3 || inode == 0)
            continue;
        if (inode != static_cast<std::uintmax_t>(file.st_ino)) continue;
        if (makedev(major, minor) == file.st_dev) return true;
        std::string path(line + consumed);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        if (!canonicalPath.empty() && path == canonicalPath) return true;
    }
    return false;
}

enum class LeaseAnswer { Nobody, Someone, Unknown };

// The kernel grants a write lease only on a file that no other descriptor or mapping holds,
// in any process: one system call where the scan reads every process's descriptors and
// maps. A definite "nobody" is the answer; "someone" (the lease refused for a holder) and a
// file system without leases leave it to the scan.
LeaseAnswer TryLease(int directory, const std::string& name, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return LeaseAnswer::Unknown;
    // Non-blocking, so that another process's lease makes the open fail instead of waiting
    // for that process to give it up.
    const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return LeaseAnswer::Unknown;
    struct stat opened {};
    LeaseAnswer answer = LeaseAnswer::Unknown;
    if (::fstat(fd, &opened) == 0 && opened.st_ino == status.st_ino && opened.st_dev == status.st_dev) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            answer = LeaseAnswer::Nobody;
        } else if (errno == EAGAIN) {
            answer = LeaseAnswer::Someone;
        }
    }
    ::close(fd);
    return answer;
}

FileBelow& BelowHook() {
    static FileBelow hook;
    return hook;
}

HolderScan& ScanHook() {
    static HolderScan hook;
    return hook;
}

bool& HoldersHidden() {
    static bool hidden = false;
    return hidden;
}

}  // namespace

void SetFileBelow(FileBelow hook) { BelowHook() = std::move(hook); }

void SetHolderScan(HolderScan scan) { ScanHook() = std::move(scan); }

void SetHoldersHidden(bool hidden) { HoldersHidden() = hidden; }

bool ScanHolders(const HolderQuery& query) {
    struct stat file {};
    file.st_dev = query.device;
    file.st_ino = query.inode;
    struct stat below {};
    below.st_dev = query.belowDevice;
    below.st_ino = query.belowInode;
    DirPtr proc(::opendir("/proc"), ::closedir);
    if (!proc) return false;
    std::vector<std::string> processes;
    while (dirent* entry = ::readdir(proc.get())) {
        if (IsNumber(entry->d_name)) processes.push_back(std::string("/proc/") + entry->d_name);
    }
    for (const std::string& process : processes) {
        if (HoldsOpen(process, file) || (query.hasBelow && HoldsOpen(process, below))) return true;
    }
    for (const std::string& process : processes) {
        if (HoldsMapped(process, file, query.canonicalPath)) return true;
    }
    return false;
}

bool HostFileInUse(int directory, const std::string& name, const struct stat& status) {
    struct stat below {};
    const bool hasBelow = BelowHook() && BelowHook()(directory, name, below);
    // A lease sees the holders of the file it is taken on, not those of the file below.
    const LeaseAnswer lease = hasBelow ? LeaseAnswer::Unknown : TryLease(directory, name, status);
    if (lease == LeaseAnswer::Nobody) return false;
    // Where the kernel says the directory is now, for mappings named by path.
    char buffer[PATH_MAX];
    const std::string procLink = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(procLink.c_str(), buffer, sizeof buffer - 1);
    HolderQuery query;
    query.device = status.st_dev;
    query.inode = status.st_ino;
    query.hasBelow = hasBelow;
    query.belowDevice = below.st_dev;
    query.belowInode = below.st_ino;
    if (length > 0) query.canonicalPath = std::string(buffer, static_cast<std::size_t>(length)) + "/" + name;
    if (ScanHook()) {
        if (const std::optional<bool> answer = ScanHook()(query)) return *answer;
    }
    return ScanHolders(query) || (lease == LeaseAnswer::Someone && HoldersHidden());
}

}  // namespace platform::kernel
