// One prepared SQLite statement: values are only ever bound, never written into SQL text.
#pragma once

#include "platform/kernel/WinError.h"
#include "platform/registry/StoreError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

// The registry error an SQLite result code stands for.
[[nodiscard]] kernel::WinError WinErrorFromSqlite(int code);
// Throws StoreError for a result code other than SQLITE_OK.
void CheckSqlite(sqlite3* db, int code);
// Sets up a database that several engines share (the registry, the change journal): extended
// result codes; a wait of up to 60 s for another engine's transaction; write-ahead logging,
// so each commit is one write, with synchronous=NORMAL, so a killed process still leaves
// every transaction done or not done.
void PrepareSharedDatabase(sqlite3* db);

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds starting at parameter 1; the statement is reset before the first bind.
    SqliteStatement& Bind(std::int64_t value);
    SqliteStatement& Bind(std::string_view bytes);
    // True while there is a row; false once the statement is done (it is then reset).
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Ends a query whose remaining rows are not needed.
    void Finish() { Reset(); }
    // The first row as `read` takes it from the statement, the rest left unread; none when
    // the query has no row.
    template <typename Read>
    auto FirstRow(Read read) -> std::optional<decltype(read(std::declval<const SqliteStatement&>()))> {
        if (!Step()) return std::nullopt;
        auto row = read(std::as_const(*this));
        Finish();
        return row;
    }
    // Every row as `read` takes it from the statement.
    template <typename Read>
    auto AllRows(Read read) -> std::vector<decltype(read(std::declval<const SqliteStatement&>()))> {
        std::vector<decltype(read(std::declval<const SqliteStatement&>()))> rows;
        while (Step()) rows.push_back(read(std::as_const(*this)));
        return rows;
    }

    std::int64_t Int(int column) const;
    std::string Bytes(int column) const;

private:
    void Reset();
    // A failed bind leaves the statement ready for its next use.
    void Check(int code);

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int nextParameter_ = 1;
    bool active_ = false;
};

}  // namespace platform::registry
