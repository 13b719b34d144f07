// The registry of one machine in an SQLite file: keys and values addressed by row ids.
#pragma once

#include "platform/registry/SqliteStatement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;

namespace platform::registry {

using KeyId = std::int64_t;

constexpr KeyId kLocalMachineId = 1;
constexpr KeyId kCurrentUserId = 2;

struct KeyEntry {
    KeyId id = 0;
    std::string name;
    std::string keyClass;
};

struct ValueEntry {
    std::int64_t id = 0;
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

class RegistryStore {
public:
    // Opens or creates the file with its roots and HKEY_LOCAL_MACHINE\Software\Classes.
    // Throws StoreError.
    explicit RegistryStore(const std::filesystem::path& file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Runs the work as one transaction, or as part of the one already open; a write
    // transaction takes the store's write lock at once, so two writers queue instead of
    // failing. A StoreError or any other exception rolls the outermost transaction back.
    template <typename Work>
    auto InTransaction(bool write, Work&& work) {
        Begin(write);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                End(true);
            } else {
                auto result = work();
                End(true);
                return result;
            }
        } catch (...) {
            End(false);
            throw;
        }
    }

    std::optional<KeyId> FindChild(KeyId parent, std::string_view name);
    KeyId InsertKey(KeyId parent, std::string_view name, std::string_view keyClass);
    bool KeyExists(KeyId key);
    // The name the key was created with.
    std::string Name(KeyId key);
    // The key's whole name from its root ("HKEY_LOCAL_MACHINE\\Software\\Classes").
    std::string KeyPath(KeyId key);
    // How many levels below its root the key lies (0 for a root).
    std::size_t Depth(KeyId key);
    bool HasChildren(KeyId key);
    // Removes the key with its whole subtree and all their values.
    void DeleteKey(KeyId key);
    // The index-th subkey in creation order.
    std::optional<KeyEntry> ChildAt(KeyId parent, std::int64_t index);
    std::vector<KeyEntry> Children(KeyId parent);

    std::optional<ValueEntry> FindValue(KeyId key, std::string_view name);
    // Replaces the value of that name in place (keeping its position and the case of the
    // name it was created with), or appends a new one.
    void SetValue(KeyId key, std::string_view name, std::uint32_t type, std::string_view data);
    bool DeleteValue(KeyId key, std::string_view name);
    std::optional<ValueEntry> ValueAt(KeyId key, std::int64_t index);
    std::vector<ValueEntry> Values(KeyId key);

private:
    void Begin(bool write);
    void End(bool commit);
    void Execute(const char* sql);
    void CreateSchema();

    sqlite3* db_ = nullptr;
    // Open transactions: the outermost is BEGIN, inner ones are savepoints.
    int depth_ = 0;
    // The keys the constructor adds belong to every store and are no change an observer sees.
    bool observed_ = false;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

}  // namespace platform::registry
