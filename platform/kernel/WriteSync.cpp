/*
 * Collects one open directory descriptor per file system written to, keyed by device number, and
 * later syncs and closes them all in one pass. Both NoteWrite forms and SyncWrites share one
 * process-wide record and take its mutex, so a note made during a sync waits and counts for the
 * next one.
 */
#include "platform/kernel/WriteSync.h"

#include "platform/kernel/Machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace platform::kernel {

namespace {

// One directory per file system is enough for syncfs; it is held open until the sync.
struct NotedWrites {
    std::mutex mutex;
    std::map<dev_t, int> directories;
};

NotedWrites& Noted() {
    static NotedWrites noted;
    return noted;
}

void NoteDirectory(NotedWrites& noted, int directory, const struct stat& status) {
    // The first directory noted stands for its whole device; opening another would only leak its
    // descriptor when emplace refuses the duplicate key.
    if (noted.directories.contains(status.st_dev)) return;
    // syncfs needs a descriptor that is more than a place in the tree.
    const int held = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held >= 0) noted.directories.emplace(status.st_dev, held);
}

}  // namespace

void NoteWrite(int directory, const struct stat& directoryStatus) {
    NotedWrites& noted = Noted();
    const std::lock_guard lock(noted.mutex);
    NoteDirectory(noted, directory, directoryStatus);
}

void NoteWrite(int directory) {
    struct stat status {};
    if (::fstat(directory, &status) == 0) NoteWrite(directory, status);
}

WinError SyncWrites() {
    NotedWrites& noted = Noted();
    const std::lock_guard lock(noted.mutex);
    if (Machine::HasCurrent()) {
        // This descriptor serves only fstat and is closed below; NoteDirectory opens its own one
        // for syncfs.
        const int machine = ::open(Machine::Current().Directory().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        if (machine >= 0 && ::fstat(machine, &status) == 0) NoteDirectory(noted, machine, status);
        if (machine >= 0) {
            ::close(machine);
        }
    }
    WinError first = ERROR_SUCCESS;
    for (const auto& [device, directory] : noted.directories) {
        // A failure does not end the loop, since each descriptor must still be closed before the
        // map is cleared.
        if (::syncfs(directory) != 0 && first == ERROR_SUCCESS) first = WinErrorFromErrno(errno);
        ::close(directory);
    }
    noted.directories.clear();
    return first;
}

}  // namespace platform::kernel
