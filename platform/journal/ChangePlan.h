// What one run changed, read from the journal and grouped as a person reads it: files,
// directories, shortcuts, INI lines, pending renames, registry keys and values.
#pragma once

#include "platform/journal/JournalDatabase.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::journal {

enum class PathAction { Created, Replaced, Deleted };
enum class PathKind { File, Directory, Shortcut };

struct PathChange {
    PathKind kind = PathKind::File;
    PathAction action = PathAction::Created;
    std::string windows;
    std::string host;
};

struct IniChange {
    std::string file;  // Windows form, else host form
    std::string section;
    std::string key;
    std::optional<std::string> before;
    std::optional<std::string> after;
};

struct PendingRenameChange {
    std::string destination;  // "NUL" for a deletion
    std::string source;
};

struct RegistryValueData {
    std::int64_t type = 0;
    std::string data;
    bool operator==(const RegistryValueData&) const = default;
};

struct RegistryKeyChange {
    bool created = true;
    std::string key;
};

struct RegistryValueChange {
    std::string key;
    std::string name;
    std::optional<RegistryValueData> before;
    std::optional<RegistryValueData> after;
};

struct ChangePlan {
    std::vector<PathChange> paths;
    std::vector<IniChange> iniLines;
    std::vector<PendingRenameChange> pendingRenames;
    std::vector<RegistryKeyChange> registryKeys;
    std::vector<RegistryValueChange> registryValues;
    // INI files whose lines cannot be shown (changed since the run).
    std::vector<std::string> notes;
};

// Host path prefixes shown under another name: the overlay of a dry run shown as the
// machine it stands for.
using HostNames = std::vector<std::pair<std::string, std::string>>;

ChangePlan BuildChangePlan(JournalDatabase& database, RunId run, const HostNames& hostNames = {});

// The order a plan shows its paths in: by kind, action, Windows path, host path.
void SortPathChanges(std::vector<PathChange>& paths);

}  // namespace platform::journal
