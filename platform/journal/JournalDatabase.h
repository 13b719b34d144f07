// The change journal of one machine: journal/journal.db (SQLite) with its runs, the entries
// of the drives each run touched, the directory times around them and the registry changes.
// Entries are recorded by their place in the machine (Place.h), never by a host path.
#pragma once

#include "platform/registry/SqliteStatement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::journal {

using RunId = std::int64_t;

// The kinds of an entry of the drives, as stored.
enum class EntryKind : std::int64_t { Absent = 0, File = 1, Directory = 2, Link = 3 };

// What stat says of an entry, as much as an undo needs to put it back or to see that
// someone changed it since.
struct EntryState {
    EntryKind kind = EntryKind::Absent;
    std::int64_t mode = 0;
    std::int64_t size = 0;
    std::int64_t accessed = 0;  // nanoseconds since 1970
    std::int64_t modified = 0;
    std::int64_t inode = 0;
    std::string linkTarget;
    bool operator==(const EntryState&) const = default;
};

struct RunRecord {
    RunId id = 0;
    std::string script;
    std::vector<std::string> arguments;
    std::int64_t started = 0;  // seconds since 1970
    std::optional<std::int64_t> ended;
    std::optional<std::int64_t> exitCode;
    bool undone = false;
    // The engine's process, whose temporaries undo removes; none in journals of the first version.
    std::optional<std::int64_t> pid;
};

// One entry of the drives as the run found it before its first change, and as the run
// left it (none when the run never ended).
struct EntryRecord {
    std::int64_t sequence = 0;
    // The stored place (Place.h); read back empty when the record names nothing inside the
    // machine, which is a damaged journal.
    std::string place;
    // The host path it is shown as, filled in when read: for messages only.
    std::string host;
    std::string windows;
    EntryState before;
    // The old content's name in the run's area of the journal; empty when none was kept.
    std::string saved;
    std::optional<EntryState> after;
};

struct DirectoryTimes {
    std::string place;  // as for EntryRecord
    std::string host;
    std::int64_t accessed = 0;
    std::int64_t modified = 0;
};

enum class RegistryOperation : std::int64_t { KeyCreated = 1, ValueSet = 2, ValueDeleted = 3, KeyDeleted = 4 };

// One registry change in the order it was made. A deleted key keeps its class in oldData.
struct RegistryRecord {
    std::int64_t sequence = 0;
    RegistryOperation operation = RegistryOperation::KeyCreated;
    std::string key;
    std::string name;
    bool oldPresent = false;
    std::int64_t oldType = 0;
    std::string oldData;
    std::int64_t newType = 0;
    std::string newData;
};

class JournalDatabase {
public:
    enum class Mode { Write, Read };
    // The journal of the machine directory; Write creates it when missing, Read requires it.
    // Throws JournalError when it is damaged or was written by a newer version.
    JournalDatabase(const std::filesystem::path& machineDirectory, Mode mode);
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase&) = delete;
    JournalDatabase& operator=(const JournalDatabase&) = delete;

    static std::filesystem::path DirectoryOf(const std::filesystem::path& machineDirectory);
    static bool Exists(const std::filesystem::path& machineDirectory);
    const std::filesystem::path& Directory() const { return directory_; }
    // Where the old contents of a run are kept.
    std::filesystem::path RunArea(RunId run) const;

    RunId BeginRun(const std::string& script, const std::vector<std::string>& arguments, std::int64_t started,
                   std::int64_t pid);
    void EndRun(RunId run, std::int64_t ended, std::int64_t exitCode);
    void MarkUndone(RunId run);

    void AddEntry(RunId run, const EntryRecord& entry);
    void SetAfter(RunId run, std::int64_t sequence, const EntryState& after);
    void AddDirectoryTimes(RunId run, const DirectoryTimes& times);
    void AddRegistry(RunId run, const RegistryRecord& record);

    std::vector<RunRecord> Runs();
    std::optional<RunRecord> Run(RunId run);
    std::vector<EntryRecord> Entries(RunId run);
    std::vector<DirectoryTimes> DirectoryTimesOf(RunId run);
    std::vector<RegistryRecord> RegistryChanges(RunId run);

    // Several writes as one transaction.
    void Begin();
    void Commit();
    void Rollback();

private:
    void Execute(const char* sql);
    void Upgrade(std::int64_t found);
    // The place of a stored record and the host path it is shown as.
    void ReadPlace(const std::string& stored, std::string& place, std::string& host) const;
    std::filesystem::path machine_;
    std::filesystem::path directory_;
    sqlite3* db_ = nullptr;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

// The state of a host entry without following a link; Absent when there is none.
EntryState StateOf(const std::filesystem::path& host);
// The same for the entry name of a directory held open; -1 for a directory that does not
// exist yet (the entry is missing).
EntryState StateOfAt(int directory, const std::string& name);

}  // namespace platform::journal
