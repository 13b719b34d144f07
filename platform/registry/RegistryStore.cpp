/*
 * Keeps a machine's registry in two SQLite tables, keys linked to their parents and entries linked
 * to their keys, and serves each request through statements prepared once at opening. Names are
 * matched by their folded form, while the spelling stored at creation is what comes back. The
 * methods that change rows also tell the installed observer, on the same connection. They open no
 * transaction themselves, so steps that must stand or fall together have to run inside
 * InTransaction.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/KeyName.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryObserver.h"

#include <sqlite3.h>

namespace platform::registry {

namespace {

constexpr int kSchemaVersion = 1;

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

// Readers of one row of the queries below.
std::int64_t FirstInt(const SqliteStatement& row) { return row.Int(0); }
std::string FirstBytes(const SqliteStatement& row) { return row.Bytes(0); }
// Ignores the row: the optional that FirstRow returns then says only whether a row exists.
bool AnyRow(const SqliteStatement&) { return true; }
// The column numbers follow the SELECT lists of childAt and children; ValueOf depends on
// findValue, valueAt and values in the same way.
KeyEntry KeyOf(const SqliteStatement& row) { return {row.Int(0), row.Bytes(1), row.Bytes(2)}; }
ValueEntry ValueOf(const SqliteStatement& row) {
    return {row.Int(0), row.Bytes(1), static_cast<std::uint32_t>(row.Int(2)), row.Bytes(3)};
}

}  // namespace

// Can only be built once the tables exist, because SQLite resolves table and column names while
// preparing. insertKey takes the depth from the parent's row: under a root of depth 0, Software
// gets 1 and Classes gets 2.
struct RegistryStore::Statements {
    explicit Statements(sqlite3* db)
        : findChild(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?"),
          insertKey(db,
                    "INSERT INTO keys(parent, depth, name, folded, class) "
                    "SELECT ?1, depth + 1, ?2, ?3, ?4 FROM keys WHERE id = ?1"),
          keyDepth(db, "SELECT depth FROM keys WHERE id = ?"),
          keyName(db, "SELECT name FROM keys WHERE id = ?"),
          keyParent(db, "SELECT parent FROM keys WHERE id = ?"),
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

    SqliteStatement findChild, insertKey, keyDepth, keyName, keyParent, firstChild, deleteKey, childAt, children;
    SqliteStatement findValue, updateValue, insertValue, deleteValue, valueAt, values;
};

RegistryStore::RegistryStore(const std::filesystem::path& file) {
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = "cannot open \"" + file.string() + "\": " + sqlite3_errstr(code);
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed; closing a null one does nothing.
        sqlite3_close(db_);
        throw StoreError(WinErrorFromSqlite(code), message);
    }
    try {
        PrepareSharedDatabase(db_);
        // This setting belongs to the connection, not the file, and has no effect inside a
        // transaction, so it comes before CreateSchema. Without it ON DELETE CASCADE would do
        // nothing and DeleteKey would not take the subtree along.
        Execute("PRAGMA foreign_keys=ON");
        CreateSchema();
        statements_ = std::make_unique<Statements>(db_);
        // Looking and inserting share one write transaction, so a second process opening the same
        // new file waits and then finds both keys present.
        InTransaction(true, [&] {
            KeyId software = FindChild(kLocalMachineId, "Software").value_or(0);
            if (software == 0) software = InsertKey(kLocalMachineId, "Software", "");
            if (!FindChild(software, "Classes")) InsertKey(software, "Classes", "");
        });
        observed_ = true;
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

RegistryStore::~RegistryStore() {
    // The statements must be finalized first: sqlite3_close refuses to close a connection that
    // still has prepared statements.
    statements_.reset();
    sqlite3_close(db_);
}

void RegistryStore::Execute(const char* sql) { CheckSqlite(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

void RegistryStore::CreateSchema() {
    // The write lock is held from the version check to the last statement, so no other process can
    // change the schema in between.
    Begin(true);
    try {
        SqliteStatement version(db_, "PRAGMA user_version");
        // A new file reports version 0 and passes the check. The schema then runs at every
        // opening, which IF NOT EXISTS and OR IGNORE make repeatable.
        const std::int64_t found = version.FirstRow(FirstInt).value_or(0);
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
    // Counted only after the statement succeeded, so a BEGIN that fails leaves the depth as it
    // was.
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
        // The result is ignored because SQLite may already have rolled back by itself, for example
        // on a full disk.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE follows in both cases.
    // Nested savepoints can share one name because SQLite picks the most recent match.
    if (!commit) sqlite3_exec(db_, "ROLLBACK TO call", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE call", nullptr, nullptr, nullptr);
}

// Roots are not found this way: their parent is NULL, which equals no bound id, so they are
// reached by their fixed ids.
std::optional<KeyId> RegistryStore::FindChild(KeyId parent, std::string_view name) {
    return statements_->findChild.Bind(parent).Bind(FoldName(name)).FirstRow(FirstInt);
}

KeyId RegistryStore::InsertKey(KeyId parent, std::string_view name, std::string_view keyClass) {
    statements_->insertKey.Bind(parent).Bind(name).Bind(FoldName(name)).Bind(keyClass).Run();
    // Read before the observer runs, since an insert of its own on this connection would change
    // the last row id.
    const KeyId key = sqlite3_last_insert_rowid(db_);
    if (RegistryObserver* observer = InstalledRegistryObserver(); observer != nullptr && observed_)
        observer->KeyCreated(*this, key);
    return key;
}

bool RegistryStore::KeyExists(KeyId key) { return statements_->keyDepth.Bind(key).FirstRow(AnyRow).has_value(); }

std::string RegistryStore::Name(KeyId key) { return statements_->keyName.Bind(key).FirstRow(FirstBytes).value_or(""); }

std::string RegistryStore::KeyPath(KeyId key) {
    std::string path = Name(key);
    // Climbs one parent at a time, putting each name in front: "Classes", then "Software\Classes",
    // then the root's name. A root's NULL parent reads as 0, which no key has as its id, and ends
    // the loop.
    for (auto parent = statements_->keyParent.Bind(key).FirstRow(FirstInt); parent && *parent != 0;
         parent = statements_->keyParent.Bind(*parent).FirstRow(FirstInt))
        path = Name(*parent) + "\\" + path;
    return path;
}

// An id without a row also gives 0, the same as a root; KeyExists tells them apart.
std::size_t RegistryStore::Depth(KeyId key) {
    return static_cast<std::size_t>(statements_->keyDepth.Bind(key).FirstRow(FirstInt).value_or(0));
}

bool RegistryStore::HasChildren(KeyId key) { return statements_->firstChild.Bind(key).FirstRow(AnyRow).has_value(); }

// One row is deleted here and the foreign keys cascade to the rest, so the observer is called once
// for the whole subtree, while its rows can still be read.
void RegistryStore::DeleteKey(KeyId key) {
    if (RegistryObserver* observer = InstalledRegistryObserver(); observer != nullptr && observed_)
        observer->KeyDeleting(*this, key);
    statements_->deleteKey.Bind(key).Run();
}

// Positions are counted afresh at each call: after subkey 0 is deleted, the former subkey 1
// answers to index 0. An index past the end gives none.
std::optional<KeyEntry> RegistryStore::ChildAt(KeyId parent, std::int64_t index) {
    return statements_->childAt.Bind(parent).Bind(index).FirstRow(KeyOf);
}

std::vector<KeyEntry> RegistryStore::Children(KeyId parent) {
    return statements_->children.Bind(parent).AllRows(KeyOf);
}

std::optional<ValueEntry> RegistryStore::FindValue(KeyId key, std::string_view name) {
    return statements_->findValue.Bind(key).Bind(FoldName(name)).FirstRow(ValueOf);
}

void RegistryStore::SetValue(KeyId key, std::string_view name, std::uint32_t type, std::string_view data) {
    if (RegistryObserver* observer = InstalledRegistryObserver(); observer != nullptr && observed_)
        observer->ValueSetting(*this, key, name, type, data);
    // Updating by row id keeps the id, and with it the value's place in ValueAt and Values, which
    // sort by id.
    if (const auto existing = FindValue(key, name)) {
        statements_->updateValue.Bind(std::int64_t{type}).Bind(data).Bind(existing->id).Run();
        return;
    }
    statements_->insertValue.Bind(key).Bind(name).Bind(FoldName(name)).Bind(std::int64_t{type}).Bind(data).Run();
}

bool RegistryStore::DeleteValue(KeyId key, std::string_view name) {
    // The observer is told before the lookup, so it also hears of names that turn out to have no
    // value.
    if (RegistryObserver* observer = InstalledRegistryObserver(); observer != nullptr && observed_)
        observer->ValueDeleting(*this, key, name);
    statements_->deleteValue.Bind(key).Bind(FoldName(name)).Run();
    // The unique index on key and folded name allows at most one match, so the count is 0 or 1.
    return sqlite3_changes(db_) > 0;
}

std::optional<ValueEntry> RegistryStore::ValueAt(KeyId key, std::int64_t index) {
    return statements_->valueAt.Bind(key).Bind(index).FirstRow(ValueOf);
}

std::vector<ValueEntry> RegistryStore::Values(KeyId key) { return statements_->values.Bind(key).AllRows(ValueOf); }

}  // namespace platform::registry
