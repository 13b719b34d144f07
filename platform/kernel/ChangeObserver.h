// Lets a recorder (the change journal) see every change the kernel is about to make to an
// entry of the machine's drives, so that it can keep what was there before.
#pragma once

#include <filesystem>
#include <string>

namespace platform::kernel {

struct ResolvedPath;

// An entry about to change, as the kernel is about to act on it: the directory that holds
// it, held open (-1 for an entry below a directory that does not exist yet, which is
// missing), its host name there, and its host path, which names it in the record and is
// never acted on.
struct ChangingEntry {
    int directory = -1;
    std::string name;
    std::filesystem::path host;
    // The kernel has just looked and found nothing there: the observer need not look again.
    bool missing = false;
};

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    // The entry (a file, a directory, a link, or nothing yet) is about to be created,
    // replaced, written, removed, renamed or given other attributes. Called before every
    // such change; the observer keeps the first state it sees.
    virtual void BeforeChange(const ChangingEntry& entry) = 0;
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

// Tells the observer, if any, about one entry: a resolved path's entry itself, or a name
// in a directory held open.
void NoteChange(const ResolvedPath& entry);
void NoteChange(int directory, const std::string& name, const std::filesystem::path& host, bool missing = false);
// A directory is about to be renamed: every entry below it leaves (children first) and
// arrives below the new name (parents first), so an undo can put each one back.
void NoteTreeMove(const ResolvedPath& from, int toDirectory, const std::string& toName,
                  const std::filesystem::path& toHost);

}  // namespace platform::kernel
