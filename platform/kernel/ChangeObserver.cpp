/*
 * Passes coming changes of drive entries to the one installed observer, so NoteChange and
 * NoteTreeMove have to run before the host call that makes the change. The observer pointer is
 * atomic and shared by the process, while the pause count belongs to a thread, so a pause silences
 * just the thread that holds it. A tree move is first collected in full and then reported entry by
 * entry, old places before new ones.
 */
#include "platform/kernel/ChangeObserver.h"

#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/UniqueFd.h"

#include <atomic>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

std::atomic<ChangeObserver*> installed{nullptr};
// A count rather than a flag, so nested pauses end with the outermost one.
thread_local int paused = 0;

// An entry below a moved directory: where it is now and its path relative to the directory.
struct TreeEntry {
    // Keeps the holding directory open until its entries are reported, since the observer gets the
    // bare descriptor.
    SharedFd directory;
    std::string name;
    fs::path relative;
};

// The entries below a directory held open, parents before their children; links are not
// followed.
void CollectBelow(const SharedFd& directory, const fs::path& relative, std::vector<TreeEntry>& entries) {
    const DirectoryListing listing = ListDirectoryAt(directory->Get());
    if (!listing) return;
    while (dirent* entry = ::readdir(listing.get())) {
        const std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back(TreeEntry{directory, name, relative / name});
        struct stat status {};
        if (::fstatat(directory->Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
            continue;
        // O_DIRECTORY with O_NOFOLLOW makes the open fail if the name became a link after the
        // fstatat.
        const int child = ::openat(directory->Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) CollectBelow(ShareFd(child), relative / name, entries);
    }
}

}  // namespace

void InstallChangeObserver(ChangeObserver* observer) { installed.store(observer); }

ChangeNotesPaused::ChangeNotesPaused() { ++paused; }
ChangeNotesPaused::~ChangeNotesPaused() { --paused; }

void NoteChange(int directory, const std::string& name, const fs::path& host, bool missing) {
    if (paused > 0) return;
    if (ChangeObserver* observer = installed.load())
        observer->BeforeChange(ChangingEntry{directory, name, host, missing});
}

void NoteChange(const ResolvedPath& entry) { NoteChange(entry.DirectoryFd(), entry.name, entry.host, !entry.Exists()); }

void NoteTreeMove(const ResolvedPath& from, int toDirectory, const std::string& toName, const fs::path& toHost) {
    ChangeObserver* observer = installed.load();
    if (observer == nullptr || paused > 0) return;
    std::vector<TreeEntry> entries;
    if (auto opened = OpenResolvedDirectory(from, O_PATH))
        CollectBelow(std::make_shared<const UniqueFd>(std::move(*opened)), fs::path(), entries);
    // The list has parents first, so walking it backwards gives children first: for a, a/b and
    // a/b/c moved to n the order is a/b/c, a/b, a, n, n/b, n/b/c.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        observer->BeforeChange(ChangingEntry{it->directory->Get(), it->name, from.host / it->relative});
    observer->BeforeChange(ChangingEntry{from.DirectoryFd(), from.name, from.host});
    observer->BeforeChange(ChangingEntry{toDirectory, toName, toHost});
    // Below the new name nothing exists yet.
    for (const TreeEntry& entry : entries)
        observer->BeforeChange(ChangingEntry{-1, entry.name, toHost / entry.relative, true});
}

}  // namespace platform::kernel
