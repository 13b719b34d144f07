// Lets a recorder (the change journal) see every change the kernel is about to make to an
// entry of the machine's drives, so that it can keep what was there before.
#pragma once

#include <filesystem>

namespace platform::kernel {

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    // The entry at the host path (a file, a directory, a link, or nothing yet) is about to
    // be created, replaced, written, removed, renamed or given other attributes. Called
    // before every such change; the observer keeps the first state it sees.
    virtual void BeforeChange(const std::filesystem::path& host) = 0;
};

// One observer per process, installed for a run; nullptr removes it. Not owned.
void InstallChangeObserver(ChangeObserver* observer);

// While one lives, nothing is noted on its thread: for an open for writing that only asks
// whether a change would be allowed.
class ChangeNotesPaused {
public:
    ChangeNotesPaused();
    ~ChangeNotesPaused();
    ChangeNotesPaused(const ChangeNotesPaused&) = delete;
    ChangeNotesPaused& operator=(const ChangeNotesPaused&) = delete;
};

// Tells the observer, if any, about one entry.
void NoteChange(const std::filesystem::path& host);
// A directory is about to be renamed: every entry below it leaves (children first) and
// arrives below the new name (parents first), so an undo can put each one back.
void NoteTreeMove(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::kernel
