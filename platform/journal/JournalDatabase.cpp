/*
 * Stores the runs of a machine and what they changed in an SQLite database, and reads them back as
 * records. Opening does the heavy work: it checks version and health, creates or upgrades the
 * tables, prepares the statements and then has the run log import abandoned runs. After that a run
 * is begun, its entries, directory times and registry changes are added under its id, and its end
 * is set. The methods share one connection and its statements, so writes between Begin and Commit
 * form one transaction. The state functions at the end read entries from the file system and do
 * not need the database.
 */
#include "platform/journal/JournalDatabase.h"

#include "platform/journal/JournalError.h"
#include "platform/journal/Place.h"
#include "platform/journal/RunLog.h"
#include "platform/registry/StoreError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::journal {

namespace fs = std::filesystem;
using registry::SqliteStatement;

namespace {

// 2: entries recorded by their place in the machine, and the engine's process of each run.
constexpr std::int64_t kJournalVersion = 2;

// This runs at every open, so each table is created only when missing; a table that exists keeps
// its old columns, and a new column also needs a step in Upgrade. The host columns hold the place
// of an entry, or a host path in records of the first version. The after columns stay null until
// SetAfter fills them.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  script BLOB NOT NULL,
  arguments BLOB NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER,
  exit_code INTEGER,
  undone INTEGER NOT NULL DEFAULT 0,
  pid INTEGER);
CREATE TABLE IF NOT EXISTS entries(
  run INTEGER NOT NULL REFERENCES runs(id),
  sequence INTEGER NOT NULL,
  host BLOB NOT NULL,
  windows BLOB NOT NULL,
  before_kind INTEGER NOT NULL,
  before_mode INTEGER NOT NULL,
  before_size INTEGER NOT NULL,
  before_accessed INTEGER NOT NULL,
  before_modified INTEGER NOT NULL,
  before_inode INTEGER NOT NULL,
  before_link BLOB NOT NULL,
  saved BLOB NOT NULL,
  after_kind INTEGER,
  after_mode INTEGER,
  after_size INTEGER,
  after_accessed INTEGER,
  after_modified INTEGER,
  after_inode INTEGER,
  after_link BLOB,
  PRIMARY KEY(run, sequence));
CREATE TABLE IF NOT EXISTS directory_times(
  run INTEGER NOT NULL REFERENCES runs(id),
  host BLOB NOT NULL,
  accessed INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  PRIMARY KEY(run, host));
CREATE TABLE IF NOT EXISTS registry_changes(
  run INTEGER NOT NULL REFERENCES runs(id),
  sequence INTEGER NOT NULL,
  operation INTEGER NOT NULL,
  key BLOB NOT NULL,
  name BLOB NOT NULL,
  old_present INTEGER NOT NULL,
  old_type INTEGER NOT NULL,
  old_data BLOB NOT NULL,
  new_type INTEGER NOT NULL,
  new_data BLOB NOT NULL,
  PRIMARY KEY(run, sequence));
)sql";

// Each argument is ended, not separated, by a zero byte, so empty ones survive: "a" and "" become
// a, zero, zero, while no arguments give an empty string. An argument must not hold a zero byte
// itself.
std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& argument : arguments) {
        joined += argument;
        joined += '\0';
    }
    return joined;
}

// Takes the text before each zero byte as one argument; bytes after the last zero byte would be
// dropped.
std::vector<std::string> SplitArguments(const std::string& joined) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = joined.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(joined.substr(start, end - start));
    return arguments;
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

// The readers below fetch columns by their number, so a change to a SELECT list must be made there
// too. Columns that may be null come with an IS NOT NULL flag, since ifnull alone would make a
// missing exit code look like 0. INSERT OR IGNORE keeps the first record when the same primary key
// is added again.
struct JournalDatabase::Statements {
    explicit Statements(sqlite3* db)
        : beginRun(db, "INSERT INTO runs(script, arguments, started, pid) VALUES (?, ?, ?, ?)"),
          endRun(db, "UPDATE runs SET ended = ?, exit_code = ? WHERE id = ?"),
          markUndone(db, "UPDATE runs SET undone = 1 WHERE id = ?"),
          addEntry(db,
                   "INSERT OR IGNORE INTO entries(run, sequence, host, windows, before_kind, before_mode, before_size, "
                   "before_accessed, before_modified, before_inode, before_link, saved) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          setAfter(db,
                   "UPDATE entries SET after_kind = ?, after_mode = ?, after_size = ?, after_accessed = ?, "
                   "after_modified = ?, after_inode = ?, after_link = ? WHERE run = ? AND sequence = ?"),
          addTimes(db, "INSERT OR IGNORE INTO directory_times(run, host, accessed, modified) VALUES (?, ?, ?, ?)"),
          addRegistry(
              db,
              "INSERT OR IGNORE INTO registry_changes(run, sequence, operation, key, name, old_present, old_type, "
              "old_data, new_type, new_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          runs(db,
               "SELECT id, script, arguments, started, ended IS NOT NULL, ifnull(ended, 0), "
               "exit_code IS NOT NULL, ifnull(exit_code, 0), undone, pid IS NOT NULL, ifnull(pid, 0) "
               "FROM runs ORDER BY id"),
          entries(db,
                  "SELECT sequence, host, windows, before_kind, before_mode, before_size, before_accessed, "
                  "before_modified, before_inode, before_link, saved, after_kind IS NOT NULL, ifnull(after_kind, 0), "
                  "ifnull(after_mode, 0), ifnull(after_size, 0), ifnull(after_accessed, 0), "
                  "ifnull(after_modified, 0), ifnull(after_inode, 0), ifnull(after_link, x'') "
                  "FROM entries WHERE run = ? ORDER BY sequence"),
          times(db, "SELECT host, accessed, modified FROM directory_times WHERE run = ? ORDER BY host"),
          registryChanges(db,
                          "SELECT sequence, operation, key, name, old_present, old_type, old_data, new_type, "
                          "new_data FROM registry_changes WHERE run = ? ORDER BY sequence") {}

    SqliteStatement beginRun, endRun, markUndone, addEntry, setAfter, addTimes, addRegistry;
    SqliteStatement runs, entries, times, registryChanges;
};

fs::path JournalDatabase::DirectoryOf(const fs::path& machineDirectory) { return machineDirectory / "journal"; }

bool JournalDatabase::Exists(const fs::path& machineDirectory) {
    std::error_code error;
    // The error code form does not throw; a path that cannot be examined counts as no journal.
    return fs::exists(DirectoryOf(machineDirectory) / "journal.db", error);
}

fs::path JournalDatabase::RunArea(RunId run) const { return directory_ / ("run-" + std::to_string(run)); }

JournalDatabase::JournalDatabase(const fs::path& machineDirectory, Mode mode)
    : machine_(machineDirectory), directory_(DirectoryOf(machineDirectory)) {
    const fs::path file = directory_ / "journal.db";
    // This must come before the open, which would otherwise create an empty database for a machine
    // that has none.
    if (mode == Mode::Read && !Exists(machineDirectory))
        throw JournalError("the machine " + machineDirectory.string() + " has no change journal (" + file.string() +
                           ")");
    // mkdir makes one level only, so the machine directory must exist already. EEXIST is the
    // normal case from the second run on.
    if (mode == Mode::Write && ::mkdir(directory_.c_str(), 0777) != 0 && errno != EEXIST)
        throw JournalError("cannot create \"" + directory_.string() + "\"");
    // Read mode opens for writing too, because the schema, the upgrade and the import below may
    // all write.
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (code != SQLITE_OK) registry::CheckSqlite(db_, code);
        // Each change is recorded before it is made: one write without a sync, and a killed
        // engine still leaves every record whole.
        registry::PrepareSharedDatabase(db_);
        SqliteStatement version(db_, "PRAGMA user_version");
        // SQLite reports user_version 0 for a database where it was never set, which is how a new
        // journal is told from an old one.
        const std::int64_t found = version.FirstRow([](const SqliteStatement& row) { return row.Int(0); }).value_or(0);
        // A newer journal is refused before the schema or the upgrade can touch it.
        if (found > kJournalVersion)
            throw JournalError("the change journal " + file.string() + " was written by a newer version (" +
                               std::to_string(found) + "); this program reads version " +
                               std::to_string(kJournalVersion));
        if (mode == Mode::Read) {
            SqliteStatement check(db_, "PRAGMA quick_check");
            // quick_check answers with the single row "ok" or with rows that describe problems;
            // the first row is enough to decide.
            const std::string verdict =
                check.FirstRow([](const SqliteStatement& row) { return row.Bytes(0); }).value_or("");
            if (verdict != "ok") throw JournalError("the change journal " + file.string() + " is damaged: " + verdict);
            if (found == 0)
                throw JournalError("the change journal " + file.string() + " is damaged: it holds no journal");
        }
        Execute(kSchema);
        // The upgrade must follow the schema, which gives a new database its tables, and precede
        // the statements, which name the pid column that a version 1 table lacks.
        if (found < kJournalVersion) Upgrade(found);
        statements_ = std::make_unique<Statements>(db_);
        // The import is handed this object, so it comes last, when the statements it may write
        // through exist.
        RunLog::ImportAbandoned(*this);
    } catch (const registry::StoreError& error) {
        sqlite3_close(db_);
        throw JournalError("the change journal " + file.string() + " is damaged: " + error.what());
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

JournalDatabase::~JournalDatabase() {
    // The statements must go before the connection: sqlite3_close refuses to close one that still
    // has unfinalized statements.
    statements_.reset();
    sqlite3_close(db_);
}

void JournalDatabase::Execute(const char* sql) {
    registry::CheckSqlite(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

// A journal of the first version gets the column of the engine's process; its records keep
// their host paths, which are read as places while they lie inside the machine.
void JournalDatabase::Upgrade(std::int64_t found) {
    Begin();
    try {
        SqliteStatement version(db_, "PRAGMA user_version");
        // The version is read again under the write lock, because another process may have
        // upgraded the journal since the constructor looked. Adding the column a second time would
        // fail.
        found = version.FirstRow([](const SqliteStatement& row) { return row.Int(0); }).value_or(found);
        // Version 0 needs no new column, as the schema has just created the table with it; only
        // the number is set. The number below must change together with kJournalVersion.
        if (found == 1) Execute("ALTER TABLE runs ADD COLUMN pid INTEGER");
        if (found < kJournalVersion) Execute("PRAGMA user_version=2");
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

void JournalDatabase::ReadPlace(const std::string& stored, std::string& place, std::string& host) const {
    host = stored;
    place.clear();
    // A leading slash marks a host path from the first version; one outside the machine leaves the
    // place empty. Text that is no valid place also leaves it empty, with the stored text kept as
    // host for messages.
    if (stored.starts_with("/")) {
        if (const auto found = PlaceOfRecordedPath(machine_, stored)) place = found->Text();
    } else if (const auto found = ParsePlace(stored)) {
        place = stored;
        host = ShownHostPath(machine_, *found).string();
    }
}

// IMMEDIATE takes the write lock at once, so what is read inside the transaction cannot be changed
// by another writer before the commit. Upgrade depends on this.
void JournalDatabase::Begin() { Execute("BEGIN IMMEDIATE"); }
void JournalDatabase::Commit() { Execute("COMMIT"); }
// The result is ignored on purpose: Upgrade calls this while handling an error, and a throw here
// would hide that error.
void JournalDatabase::Rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

RunId JournalDatabase::BeginRun(const std::string& script, const std::vector<std::string>& arguments,
                                std::int64_t started, std::int64_t pid) {
    statements_->beginRun.Bind(script).Bind(JoinArguments(arguments)).Bind(started).Bind(pid).Run();
    // The rowid is the run's id, since id is the integer primary key. It must be read before any
    // other insert on this connection. AUTOINCREMENT does not reuse ids, so a RunArea name is not
    // handed to a later run.
    return sqlite3_last_insert_rowid(db_);
}

void JournalDatabase::EndRun(RunId run, std::int64_t ended, std::int64_t exitCode) {
    statements_->endRun.Bind(ended).Bind(exitCode).Bind(run).Run();
}

void JournalDatabase::MarkUndone(RunId run) { statements_->markUndone.Bind(run).Run(); }

void JournalDatabase::AddEntry(RunId run, const EntryRecord& entry) {
    const EntryState& b = entry.before;
    // The values are bound in the order of the column list in addEntry. The place goes into the
    // host column, and entry.host and entry.after are not stored here.
    statements_->addEntry.Bind(run)
        .Bind(entry.sequence)
        .Bind(entry.place)
        .Bind(entry.windows)
        .Bind(static_cast<std::int64_t>(b.kind))
        .Bind(b.mode)
        .Bind(b.size)
        .Bind(b.accessed)
        .Bind(b.modified)
        .Bind(b.inode)
        .Bind(b.linkTarget)
        .Bind(entry.saved)
        .Run();
}

void JournalDatabase::SetAfter(RunId run, std::int64_t sequence, const EntryState& a) {
    // Run and sequence come last because they fill the WHERE clause. The entry must have been
    // added before: an UPDATE that matches no row changes nothing and reports no error.
    statements_->setAfter.Bind(static_cast<std::int64_t>(a.kind))
        .Bind(a.mode)
        .Bind(a.size)
        .Bind(a.accessed)
        .Bind(a.modified)
        .Bind(a.inode)
        .Bind(a.linkTarget)
        .Bind(run)
        .Bind(sequence)
        .Run();
}

void JournalDatabase::AddDirectoryTimes(RunId run, const DirectoryTimes& times) {
    // The primary key is run and place, so the first times recorded for a directory stay and later
    // ones are ignored.
    statements_->addTimes.Bind(run).Bind(times.place).Bind(times.accessed).Bind(times.modified).Run();
}

void JournalDatabase::AddRegistry(RunId run, const RegistryRecord& r) {
    statements_->addRegistry.Bind(run)
        .Bind(r.sequence)
        .Bind(static_cast<std::int64_t>(r.operation))
        .Bind(r.key)
        .Bind(r.name)
        .Bind(std::int64_t{r.oldPresent})
        .Bind(r.oldType)
        .Bind(r.oldData)
        .Bind(r.newType)
        .Bind(r.newData)
        .Run();
}

std::vector<RunRecord> JournalDatabase::Runs() {
    return statements_->runs.AllRows([](const SqliteStatement& row) {
        RunRecord run;
        run.id = row.Int(0);
        run.script = row.Bytes(1);
        run.arguments = SplitArguments(row.Bytes(2));
        run.started = row.Int(3);
        // The flag in the column before decides whether there is a value: a run with exit code 0
        // gets 0, one that never ended gets none.
        if (row.Int(4) != 0) run.ended = row.Int(5);
        if (row.Int(6) != 0) run.exitCode = row.Int(7);
        run.undone = row.Int(8) != 0;
        if (row.Int(9) != 0) run.pid = row.Int(10);
        return run;
    });
}

std::optional<RunRecord> JournalDatabase::Run(RunId id) {
    for (RunRecord& run : Runs())
        if (run.id == id) return run;
    return std::nullopt;
}

std::vector<EntryRecord> JournalDatabase::Entries(RunId run) {
    return statements_->entries.Bind(run).AllRows([this](const SqliteStatement& row) {
        EntryRecord entry;
        entry.sequence = row.Int(0);
        ReadPlace(row.Bytes(1), entry.place, entry.host);
        entry.windows = row.Bytes(2);
        // The values follow the member order of EntryState, so reordering its members would
        // silently mix up the numbers.
        entry.before = {static_cast<EntryKind>(row.Int(3)),
                        row.Int(4),
                        row.Int(5),
                        row.Int(6),
                        row.Int(7),
                        row.Int(8),
                        row.Bytes(9)};
        entry.saved = row.Bytes(10);
        // after_kind speaks for all the after columns, which SetAfter fills together. An entry
        // left Absent has kind 0 here, which differs from having no after state.
        if (row.Int(11) != 0)
            entry.after = EntryState{static_cast<EntryKind>(row.Int(12)),
                                     row.Int(13),
                                     row.Int(14),
                                     row.Int(15),
                                     row.Int(16),
                                     row.Int(17),
                                     row.Bytes(18)};
        return entry;
    });
}

std::vector<DirectoryTimes> JournalDatabase::DirectoryTimesOf(RunId run) {
    return statements_->times.Bind(run).AllRows([this](const SqliteStatement& row) {
        DirectoryTimes times{"", "", row.Int(1), row.Int(2)};
        ReadPlace(row.Bytes(0), times.place, times.host);
        return times;
    });
}

std::vector<RegistryRecord> JournalDatabase::RegistryChanges(RunId run) {
    return statements_->registryChanges.Bind(run).AllRows([](const SqliteStatement& row) {
        RegistryRecord r;
        r.sequence = row.Int(0);
        r.operation = static_cast<RegistryOperation>(row.Int(1));
        r.key = row.Bytes(2);
        r.name = row.Bytes(3);
        r.oldPresent = row.Int(4) != 0;
        r.oldType = row.Int(5);
        r.oldData = row.Bytes(6);
        r.newType = row.Int(7);
        r.newData = row.Bytes(8);
        return r;
    });
}

EntryState StateOf(const fs::path& host) { return StateOfAt(AT_FDCWD, host.string()); }

EntryState StateOfAt(int directory, const std::string& name) {
    EntryState state;
    struct stat status {};
    // Any failure of fstatat reads as Absent. AT_FDCWD is not -1, so plain paths from StateOf pass
    // the first test.
    if (directory == -1 || ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return state;
    // Whatever is neither a directory nor a link counts as File, devices and sockets included.
    state.kind = S_ISDIR(status.st_mode)   ? EntryKind::Directory
                 : S_ISLNK(status.st_mode) ? EntryKind::Link
                                           : EntryKind::File;
    state.mode = status.st_mode & 07777;
    // Sizes of directories and links are stored as 0, so a directory whose own size grew does not
    // compare as different for that.
    state.size = state.kind == EntryKind::File ? static_cast<std::int64_t>(status.st_size) : 0;
    state.accessed = Nanoseconds(status.st_atim);
    state.modified = Nanoseconds(status.st_mtim);
    state.inode = static_cast<std::int64_t>(status.st_ino);
    if (state.kind == EntryKind::Link) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
        // readlinkat adds no terminating zero, so the target is taken by its length; on failure it
        // stays empty.
        if (length > 0) state.linkTarget.assign(buffer, static_cast<std::size_t>(length));
    }
    return state;
}

}  // namespace platform::journal
