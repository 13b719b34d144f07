// The records of a run in progress, appended to journal/run-N.PID.log with one write each
// before the change they describe: far cheaper than a database commit per change, and
// still there when the engine is killed. The end of the run, or the next reader of the
// journal once that engine is gone, moves them into journal.db.
#pragma once

#include "platform/journal/JournalDatabase.h"

#include <filesystem>
#include <string>

namespace platform::journal {

class RunLog {
public:
    // Creates the log of the run. Throws JournalError.
    RunLog(const std::filesystem::path& journalDirectory, RunId run);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    static std::string Encode(const EntryRecord& entry);
    static std::string Encode(const DirectoryTimes& times);
    static std::string Encode(const RegistryRecord& record);
    // How the run left the entry of the sequence number, written once the change is made.
    static std::string EncodeAfter(std::int64_t sequence, const EntryState& after);
    // Appends encoded records in one write. Throws JournalError.
    void Append(const std::string& records);

    // Moves the records of a log into the database (inside the caller's transaction); a
    // record cut off by a kill at the end is left out.
    static void Import(const std::filesystem::path& log, JournalDatabase& database, RunId run);
    // Imports and removes the logs of runs whose engine is gone.
    static void ImportAbandoned(JournalDatabase& database);

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace platform::journal
