// One run at a time records into a machine's journal, and an undo never works beside a run
// or another undo: an exclusive lock on journal/lock, which the kernel releases when its
// holder ends, however it ends.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace platform::journal {

class JournalLock {
public:
    // Takes the lock, making the journal's directory when it is missing. When another process
    // holds it, writes the waiting line to messages and waits for it, until giveUp (looked at
    // a few times a second) says the wait is to end. Throws JournalError, also when it gave up.
    JournalLock(const std::filesystem::path& machineDirectory, std::ostream& messages, const std::string& waiting,
                const std::function<bool()>& giveUp = {});
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace platform::journal
