#include "platform/kernel/WriteSync.h"

#include "platform/kernel/Machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace platform::kernel {
namespace fs = std::filesystem;

namespace {

// One directory per file system is enough for syncfs.
struct NotedWrites {
    std::mutex mutex;
    std::map<dev_t, fs::path> directories;
    fs::path lastDirectory;
};

NotedWrites& Noted() {
    static NotedWrites noted;
    return noted;
}

void NoteDirectory(NotedWrites& noted, const fs::path& directory) {
    if (directory == noted.lastDirectory) return;
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return;
    noted.directories.emplace(status.st_dev, directory);
    noted.lastDirectory = directory;
}

// The directory, or the nearest ancestor still there when the run has removed it since.
int OpenExistingAncestor(fs::path directory) {
    for (;;) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || !directory.has_relative_path()) return fd;
        directory = directory.parent_path();
    }
}

}  // namespace

void NoteWrite(const fs::path& hostFile) {
    NotedWrites& noted = Noted();
    const std::lock_guard lock(noted.mutex);
    NoteDirectory(noted, hostFile.parent_path());
}

WinError SyncWrites() {
    NotedWrites& noted = Noted();
    const std::lock_guard lock(noted.mutex);
    if (Machine::HasCurrent()) NoteDirectory(noted, Machine::Current().Directory());
    WinError first = ERROR_SUCCESS;
    for (const auto& [device, directory] : noted.directories) {
        const int fd = OpenExistingAncestor(directory);
        if (fd < 0) continue;
        if (::syncfs(fd) != 0 && first == ERROR_SUCCESS) first = WinErrorFromErrno(errno);
        ::close(fd);
    }
    noted.directories.clear();
    noted.lastDirectory.clear();
    return first;
}

}  // namespace platform::kernel
