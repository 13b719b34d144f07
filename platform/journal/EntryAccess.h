// The entries an undo looks at and puts back, reached by handle below their drive's root (or
// the machine directory) without following a link at any component, so that an undo never
// reads, writes or deletes anything outside the machine it is given.
#pragma once

#include "platform/journal/JournalDatabase.h"
#include "platform/journal/Place.h"
#include "platform/kernel/UniqueFd.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::journal {

// Where a recorded entry is now.
struct EntryAt {
    enum class Reach {
        Found,         // the directory holding it is open (the entry itself may be absent)
        NoDirectory,   // a directory on the way is missing or is no directory: the entry is absent
        LinkOnTheWay,  // a symbolic link stands where the place has a directory: never followed
        NoDrive,       // the drive has no directory now
    };
    Reach reach = Reach::NoDirectory;
    kernel::SharedFd directory;
    std::string name;
    EntryState state;  // Absent unless found
};

class EntryAccess {
public:
    // The machine must be the current one (kernel::Machine), whose drives are its links.
    // Throws JournalError when the machine directory cannot be opened.
    explicit EntryAccess(const std::filesystem::path& machineDirectory);

    EntryAt Find(const Place& place);
    // Whether a file found now holds the old content the run's area keeps under saved.
    bool HoldsSavedContent(const EntryAt& at, int area, const std::string& saved);
    // The names in a directory entry, which must be a directory found now.
    std::vector<std::string> NamesIn(const EntryAt& at);

    // Puts the entry back in its before-state; the old content of a file comes from the
    // run's area. The error text when that fails.
    std::optional<std::string> Restore(const EntryRecord& entry, const Place& place, int area);
    // Sets a directory's times; false when it is no directory now or cannot be reached.
    bool SetDirectoryTimes(const Place& place, std::int64_t accessed, std::int64_t modified);
    // Removes a directory and everything below it, links as links; the error text on failure.
    std::optional<std::string> RemoveTree(const Place& place);
    // Removes the entry when it is a file or a link.
    bool RemoveFile(const Place& place);

private:
    kernel::SharedFd Root(char drive);

    kernel::SharedFd machine_;
    std::map<char, kernel::SharedFd> roots_;
};

}  // namespace platform::journal
