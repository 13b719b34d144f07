#include "platform/kernel/ChangeObserver.h"

#include <atomic>
#include <system_error>
#include <vector>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

std::atomic<ChangeObserver*> installed{nullptr};
thread_local int paused = 0;

// The entries below a directory, parents before their children; links are not followed.
std::vector<fs::path> EntriesBelow(const fs::path& directory) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path().lexically_relative(directory));
    return entries;
}

}  // namespace

void InstallChangeObserver(ChangeObserver* observer) { installed.store(observer); }

ChangeNotesPaused::ChangeNotesPaused() { ++paused; }
ChangeNotesPaused::~ChangeNotesPaused() { --paused; }

void NoteChange(const fs::path& host) {
    if (paused > 0) return;
    if (ChangeObserver* observer = installed.load()) observer->BeforeChange(host);
}

void NoteTreeMove(const fs::path& from, const fs::path& to) {
    ChangeObserver* observer = installed.load();
    if (observer == nullptr) return;
    const std::vector<fs::path> entries = EntriesBelow(from);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) observer->BeforeChange(from / *it);
    observer->BeforeChange(from);
    observer->BeforeChange(to);
    for (const fs::path& entry : entries) observer->BeforeChange(to / entry);
}

}  // namespace platform::kernel
