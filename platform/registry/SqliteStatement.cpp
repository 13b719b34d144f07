#include "platform/registry/SqliteStatement.h"

#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace platform::registry {

kernel::WinError WinErrorFromSqlite(int code) {
    switch (code & 0xFF) {
    case SQLITE_FULL: return kernel::ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_BADDB;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: return kernel::ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM: return kernel::ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

void CheckSqlite(sqlite3* db, int code) {
    if (code == SQLITE_OK) return;
    throw StoreError(WinErrorFromSqlite(code), db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void PrepareSharedDatabase(sqlite3* db) {
    // Another engine may hold the write lock for the length of one transaction; waiting this
    // long covers any, even an import of a large file.
    constexpr std::chrono::milliseconds kBusyTimeout(60000);
    sqlite3_extended_result_codes(db, 1);
    CheckSqlite(db, sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count())));
    // The switch to the log takes the whole file for a moment, and SQLite reports another
    // program doing the same (two engines creating one machine's database at once) as busy
    // without waiting: it is tried again until the busy timeout has passed.
    const auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
    for (;;) {
        const int code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        const bool busy = (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
        if (!busy || std::chrono::steady_clock::now() >= deadline) {
            CheckSqlite(db, code);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CheckSqlite(db, sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    CheckSqlite(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    nextParameter_ = 1;
    active_ = false;
}

void SqliteStatement::Check(int code) {
    if (code == SQLITE_OK) return;
    Reset();
    CheckSqlite(db_, code);
}

SqliteStatement& SqliteStatement::Bind(std::int64_t value) {
    if (active_ || nextParameter_ == 1) Reset();
    Check(sqlite3_bind_int64(statement_, nextParameter_++, value));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(std::string_view bytes) {
    if (active_ || nextParameter_ == 1) Reset();
    // Names and data are bytes of the ANSI code page; as blobs they stay exactly as given.
    Check(sqlite3_bind_blob64(statement_, nextParameter_++, bytes.empty() ? "" : bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
}

bool SqliteStatement::Step() {
    active_ = true;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    const int error = code == SQLITE_DONE ? SQLITE_OK : sqlite3_reset(statement_);
    Reset();
    if (code != SQLITE_DONE) CheckSqlite(db_, error != SQLITE_OK ? error : code);
    return false;
}

void SqliteStatement::Run() {
    while (Step()) {}
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::Bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                           : std::string();
}

}  // namespace platform::registry
