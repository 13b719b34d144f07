#include "platform/registry/RegistryStore.h"

#include "platform/registry/KeyName.h"
#include "platform/registry/Registry.h"

#include <sqlite3.h>

namespace platform::registry {

namespace {

constexpr int kSchemaVersion = 1;
// Another engine may hold the write lock for the length of one call; waiting this long
// covers any call, even an import of a large file.
constexpr int kBusyTimeoutMilliseconds = 60000;

// Key ids are never reused (AUTOINCREMENT): an open handle of a deleted key must not
// reach a key created later.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  depth INTEGER NOT NULL,
  name BLOB NOT NULL,
  folded BLOB NOT NULL,
  class BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);
CREATE TABLE IF NOT EXISTS entries(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name BLOB NOT NULL,
  folded BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS entries_by_name ON entries(key, folded);
CREATE INDEX IF NOT EXISTS entries_by_key ON entries(key);
INSERT OR IGNORE INTO keys(id, parent, depth, name, folded, class)
  VALUES (1, NULL, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE', x''),
         (2, NULL, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER', x'');
)sql";

}  // namespace

struct RegistryStore::Statements {
    explicit Statements(sqlite3* db)
        : findChild(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?"),
          insertKey(db, "INSERT INTO keys(parent, depth, name, folded, class) "
                        "SELECT ?1, depth + 1, ?2, ?3, ?4 FROM keys WHERE id = ?1"),
          keyDepth(db, "SELECT depth FROM keys WHERE id = ?"),
          keyName(db, "SELECT name FROM keys WHERE id = ?"),
          firstChild(db, "SELECT id FROM keys WHERE parent = ? LIMIT 1"),
          deleteKey(db, "DELETE FROM keys WHERE id = ?"),
          childAt(db, "SELECT id, name, class FROM keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?"),
          children(db, "SELECT id, name, class FROM keys WHERE parent = ? ORDER BY id"),
          findValue(db, "SELECT id, name, type, data FROM entries WHERE key = ? AND folded = ?"),
          updateValue(db, "UPDATE entries SET type = ?, data = ? WHERE id = ?"),
          insertValue(db, "INSERT INTO entries(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?)"),
          deleteValue(db, "DELETE FROM entries WHERE key = ? AND folded = ?"),
          valueAt(db, "SELECT id, name, type, data FROM entries WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?"),
          values(db, "SELECT id, name, type, data FROM entries WHERE key = ? ORDER BY id") {}

    SqliteStatement findChild, insertKey, keyDepth, keyName, firstChild, deleteKey, childAt, children;
    SqliteStatement findValue, updateValue, insertValue, deleteValue, valueAt, values;
};

RegistryStore::RegistryStore(const std::filesystem::path& file) {
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = "cannot open \"" + file.string() + "\": " + sqlite3_errstr(code);
        sqlite3_close(db_);
        throw StoreError(WinErrorFromSqlite(code), message);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        CheckSqlite(db_, sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds));
        // Write-ahead logging keeps each call's commit cheap; with synchronous=NORMAL a
        // killed process still leaves every transaction done or not done.
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        Execute("PRAGMA foreign_keys=ON");
        CreateSchema();
        statements_ = std::make_unique<Statements>(db_);
        InTransaction(true, [&] {
            KeyId software = FindChild(kLocalMachineId, "Software").value_or(0);
            if (software == 0) software = InsertKey(kLocalMachineId, "Software", "");
            if (!FindChild(software, "Classes")) InsertKey(software, "Classes", "");
        });
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

RegistryStore::~RegistryStore() {
    statements_.reset();
    sqlite3_close(db_);
}

void RegistryStore::Execute(const char* sql) { CheckSqlite(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

void RegistryStore::CreateSchema() {
    Begin(true);
    try {
        SqliteStatement version(db_, "PRAGMA user_version");
        const std::int64_t found = version.Step() ? version.Int(0) : 0;
        version.Finish();
        if (found > kSchemaVersion) throw StoreError(ERROR_BADDB, "registry.db was written by a newer version");
        Execute(kSchema);
        Execute("PRAGMA user_version=1");
        End(true);
    } catch (...) {
        End(false);
        throw;
    }
}

void RegistryStore::Begin(bool write) {
    if (depth_ == 0)
        Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
    else
        Execute("SAVEPOINT call");
    ++depth_;
}

void RegistryStore::End(bool commit) {
    --depth_;
    if (depth_ == 0) {
        if (commit) {
            const int code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            if (code == SQLITE_OK) return;
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            CheckSqlite(db_, code);
        }
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    if (!commit) sqlite3_exec(db_, "ROLLBACK TO call", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE call", nullptr, nullptr, nullptr);
}

std::optional<KeyId> RegistryStore::FindChild(KeyId parent, std::string_view name) {
    SqliteStatement& query = statements_->findChild;
    query.Bind(parent).Bind(FoldName(name));
    if (!query.Step()) return std::nullopt;
    const KeyId id = query.Int(0);
    query.Finish();
    return id;
}

KeyId RegistryStore::InsertKey(KeyId parent, std::string_view name, std::string_view keyClass) {
    statements_->insertKey.Bind(parent).Bind(name).Bind(FoldName(name)).Bind(keyClass).Run();
    return sqlite3_last_insert_rowid(db_);
}

bool RegistryStore::KeyExists(KeyId key) {
    SqliteStatement& query = statements_->keyDepth;
    query.Bind(key);
    const bool found = query.Step();
    query.Finish();
    return found;
}

std::string RegistryStore::Name(KeyId key) {
    SqliteStatement& query = statements_->keyName;
    query.Bind(key);
    std::string name = query.Step() ? query.Bytes(0) : std::string();
    query.Finish();
    return name;
}

std::size_t RegistryStore::Depth(KeyId key) {
    SqliteStatement& query = statements_->keyDepth;
    query.Bind(key);
    const std::size_t depth = query.Step() ? static_cast<std::size_t>(query.Int(0)) : 0;
    query.Finish();
    return depth;
}

bool RegistryStore::HasChildren(KeyId key) {
    SqliteStatement& query = statements_->firstChild;
    query.Bind(key);
    const bool found = query.Step();
    query.Finish();
    return found;
}

void RegistryStore::DeleteKey(KeyId key) { statements_->deleteKey.Bind(key).Run(); }

std::optional<KeyEntry> RegistryStore::ChildAt(KeyId parent, std::int64_t index) {
    SqliteStatement& query = statements_->childAt;
    query.Bind(parent).Bind(index);
    if (!query.Step()) return std::nullopt;
    KeyEntry entry{query.Int(0), query.Bytes(1), query.Bytes(2)};
    query.Finish();
    return entry;
}

std::vector<KeyEntry> RegistryStore::Children(KeyId parent) {
    std::vector<KeyEntry> entries;
    SqliteStatement& query = statements_->children;
    query.Bind(parent);
    while (query.Step()) entries.push_back({query.Int(0), query.Bytes(1), query.Bytes(2)});
    return entries;
}

namespace {

ValueEntry ValueOf(const SqliteStatement& query) {
    return {query.Int(0), query.Bytes(1), static_cast<std::uint32_t>(query.Int(2)), query.Bytes(3)};
}

}  // namespace

std::optional<ValueEntry> RegistryStore::FindValue(KeyId key, std::string_view name) {
    SqliteStatement& query = statements_->findValue;
    query.Bind(key).Bind(FoldName(name));
    if (!query.Step()) return std::nullopt;
    ValueEntry entry = ValueOf(query);
    query.Finish();
    return entry;
}

void RegistryStore::SetValue(KeyId key, std::string_view name, std::uint32_t type, std::string_view data) {
    if (const auto existing = FindValue(key, name)) {
        statements_->updateValue.Bind(std::int64_t{type}).Bind(data).Bind(existing->id).Run();
        return;
    }
    statements_->insertValue.Bind(key).Bind(name).Bind(FoldName(name)).Bind(std::int64_t{type}).Bind(data).Run();
}

bool RegistryStore::DeleteValue(KeyId key, std::string_view name) {
    statements_->deleteValue.Bind(key).Bind(FoldName(name)).Run();
    return sqlite3_changes(db_) > 0;
}

std::optional<ValueEntry> RegistryStore::ValueAt(KeyId key, std::int64_t index) {
    SqliteStatement& query = statements_->valueAt;
    query.Bind(key).Bind(index);
    if (!query.Step()) return std::nullopt;
    ValueEntry entry = ValueOf(query);
    query.Finish();
    return entry;
}

std::vector<ValueEntry> RegistryStore::Values(KeyId key) {
    std::vector<ValueEntry> entries;
    SqliteStatement& query = statements_->values;
    query.Bind(key);
    while (query.Step()) entries.push_back(ValueOf(query));
    return entries;
}

}  // namespace platform::registry
