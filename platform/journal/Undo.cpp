#include "platform/journal/Undo.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/HostFiles.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/UtcTime.h"
#include "platform/registry/KeyName.h"
#include "platform/registry/RegistryStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

std::string Shown(const EntryRecord& entry) {
    return entry.windows.empty() ? entry.host : entry.windows + " (" + entry.host + ")";
}

std::string StateText(const EntryState& state) {
    switch (state.kind) {
    case EntryKind::Absent: return "nothing";
    case EntryKind::Directory: return "a directory";
    case EntryKind::Link: return "a link to " + state.linkTarget;
    case EntryKind::File: break;
    }
    return std::to_string(state.size) + " bytes of " + UtcTimeText(state.modified / 1'000'000'000);
}

// Whether the entry is still as the run left it; for a directory only its being one counts,
// since the entries in it are journaled on their own.
bool Unchanged(const EntryState& left, const EntryState& now) {
    if (left.kind != now.kind) return false;
    switch (left.kind) {
    case EntryKind::File: return left.inode == now.inode && left.size == now.size && left.modified == now.modified;
    case EntryKind::Link: return left.linkTarget == now.linkTarget;
    default: return true;
    }
}

std::string Errno(const std::string& what, const std::string& host) {
    return "cannot " + what + " \"" + host + "\": " + std::strerror(errno);
}

// Removes what stands at the path now, unless it is a directory the old state keeps.
std::optional<std::string> Clear(const fs::path& host, const EntryState& now) {
    if (now.kind == EntryKind::Absent) return std::nullopt;
    if (now.kind == EntryKind::Directory) {
        if (::rmdir(host.c_str()) != 0) return Errno("remove the directory", host);
    } else if (::unlink(host.c_str()) != 0) {
        return Errno("delete", host);
    }
    return std::nullopt;
}

// Puts one entry back as it was before the run; the error text when that fails.
std::optional<std::string> Restore(const EntryRecord& entry, const fs::path& area) {
    const fs::path host = entry.host;
    const EntryState now = StateOf(host);
    const EntryState& before = entry.before;
    switch (before.kind) {
    case EntryKind::Absent: return Clear(host, now);
    case EntryKind::Directory:
        if (now.kind != EntryKind::Directory) {
            if (auto error = Clear(host, now)) return error;
            if (::mkdir(host.c_str(), 0700) != 0) return Errno("create the directory", host);
        }
        if (::chmod(host.c_str(), static_cast<mode_t>(before.mode)) != 0) return Errno("set the mode of", host);
        return std::nullopt;
    case EntryKind::File:
    case EntryKind::Link: {
        // The old entry is made beside and renamed over the path: readers see old or new.
        const fs::path temporary = TemporaryBeside(host);
        if (before.kind == EntryKind::File) {
            if (!LinkOrCopy(area / entry.saved, temporary)) return Errno("put back the old content of", host);
            if (::chmod(temporary.c_str(), static_cast<mode_t>(before.mode)) != 0 ||
                !SetTimes(temporary, before.accessed, before.modified)) {
                const std::string error = Errno("set the mode and times of", host);
                ::unlink(temporary.c_str());
                return error;
            }
        } else if (::symlink(before.linkTarget.c_str(), temporary.c_str()) != 0) {
            return Errno("put back the link", host);
        }
        if (now.kind == EntryKind::Directory && ::rmdir(host.c_str()) != 0) {
            const std::string error = Errno("remove the directory", host);
            ::unlink(temporary.c_str());
            return error;
        }
        const bool renamed = ::rename(temporary.c_str(), host.c_str()) == 0;
        const std::string error = renamed ? std::string() : Errno("put back", host);
        // A rename between two names of one inode does nothing and leaves the temporary.
        ::unlink(temporary.c_str());
        if (!renamed) return error;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

registry::KeyId RootKey(std::string_view name) {
    if (registry::FoldName(name) == registry::FoldName("HKEY_LOCAL_MACHINE")) return registry::kLocalMachineId;
    if (registry::FoldName(name) == registry::FoldName("HKEY_CURRENT_USER")) return registry::kCurrentUserId;
    return 0;
}

// The key of a full path; missing keys are made when `create` is set (the last with the
// class given), else none.
std::optional<registry::KeyId> KeyOf(registry::RegistryStore& store, const std::string& path, bool create,
                                     const std::string& keyClass = "") {
    std::vector<std::string_view> names;
    if (registry::SplitKeyPath(path, names) != 0 || names.empty()) return std::nullopt;
    registry::KeyId key = RootKey(names[0]);
    if (key == 0) return std::nullopt;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (const auto child = store.FindChild(key, names[i])) {
            key = *child;
        } else if (create) {
            key = store.InsertKey(key, names[i], i + 1 == names.size() ? keyClass : std::string());
        } else {
            return std::nullopt;
        }
    }
    return key;
}

void UndoRegistry(registry::RegistryStore& store, const std::vector<RegistryRecord>& records) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        switch (record->operation) {
        case RegistryOperation::KeyCreated:
            if (const auto key = KeyOf(store, record->key, false)) store.DeleteKey(*key);
            break;
        case RegistryOperation::KeyDeleted: KeyOf(store, record->key, true, record->oldData); break;
        case RegistryOperation::ValueSet:
        case RegistryOperation::ValueDeleted:
            if (record->oldPresent) {
                if (const auto key = KeyOf(store, record->key, true))
                    store.SetValue(*key, record->name, static_cast<std::uint32_t>(record->oldType), record->oldData);
            } else if (const auto key = KeyOf(store, record->key, false)) {
                store.DeleteValue(*key, record->name);
            }
            break;
        }
    }
}

RunRecord ChooseRun(const std::vector<RunRecord>& runs, const UndoRequest& request) {
    if (!request.run) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            if (!run->undone) return *run;
        throw JournalError("there is no run to undo");
    }
    for (const RunRecord& run : runs) {
        if (run.id != *request.run) continue;
        if (run.undone) throw JournalError("run " + std::to_string(run.id) + " was undone already");
        return run;
    }
    throw JournalError("the journal has no run " + std::to_string(*request.run));
}

}  // namespace

bool UndoRun(const fs::path& machineDirectory, const UndoRequest& request, std::ostream& out, std::ostream& messages) {
    JournalDatabase database(machineDirectory, JournalDatabase::Mode::Read);
    const std::vector<RunRecord> runs = database.Runs();
    const RunRecord run = ChooseRun(runs, request);
    const std::string name = "run " + std::to_string(run.id);
    for (const RunRecord& later : runs) {
        if (later.id <= run.id || later.undone || request.force) continue;
        throw JournalError(name + " cannot be undone while a later run is in place: " + RunHeadline(later) +
                           "; undo that one first, or use --force");
    }

    const std::vector<EntryRecord> entries = database.Entries(run.id);
    const fs::path area = database.RunArea(run.id);
    for (const EntryRecord& entry : entries) {
        if (entry.before.kind != EntryKind::File) continue;
        if (StateOf(area / entry.saved).kind != EntryKind::File)
            throw JournalError("the change journal is damaged: the old content of " + Shown(entry) + " is missing (" +
                               (area / entry.saved).string() + ")");
    }

    std::vector<bool> skip(entries.size(), false);
    std::size_t changedSince = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].after) continue;
        const EntryState now = StateOf(entries[i].host);
        if (Unchanged(*entries[i].after, now)) continue;
        messages << Shown(entries[i]) << " was changed after " << name << ": the run left "
                 << StateText(*entries[i].after) << ", now there is " << StateText(now) << "\n";
        skip[i] = true;
        ++changedSince;
    }
    if (changedSince > 0 && !request.force)
        throw JournalError(name + " was not undone: " + std::to_string(changedSince) +
                           (changedSince == 1 ? " entry was" : " entries were") +
                           " changed after it (--force undoes the rest and leaves those)");

    const std::vector<RegistryRecord> registryRecords = database.RegistryChanges(run.id);
    if (!registryRecords.empty()) {
        try {
            registry::RegistryStore store(machineDirectory / "registry.db");
            store.InTransaction(true, [&] { UndoRegistry(store, registryRecords); });
        } catch (const registry::StoreError& error) {
            throw JournalError(name + " was not undone: the registry cannot be written: " + error.what());
        }
    }

    std::size_t failed = 0;
    std::size_t restored = 0;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (skip[i]) continue;
        if (const auto error = Restore(entries[i], area)) {
            messages << *error << "\n";
            ++failed;
        } else {
            ++restored;
        }
    }
    // Directory times last, deepest first: putting entries back changed them again.
    std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> times;
    for (const EntryRecord& entry : entries)
        if (entry.before.kind == EntryKind::Directory)
            times.push_back({entry.host, {entry.before.accessed, entry.before.modified}});
    for (const DirectoryTimes& directory : database.DirectoryTimesOf(run.id))
        times.push_back({directory.host, {directory.accessed, directory.modified}});
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [host, time] : times)
        if (StateOf(host).kind == EntryKind::Directory) SetTimes(host, time.first, time.second);

    if (failed > 0) {
        messages << name << " was undone in part: " << failed << " of " << entries.size()
                 << " entries could not be put back; the journal keeps the run\n";
        return false;
    }
    database.Begin();
    database.ForgetRun(run.id);
    database.MarkUndone(run.id);
    database.Commit();
    std::error_code ignored;
    fs::remove_all(area, ignored);
    out << "Undid " << RunHeadline(run) << ": " << restored << (restored == 1 ? " entry" : " entries")
        << " of the drives and " << registryRecords.size()
        << (registryRecords.size() == 1 ? " registry change" : " registry changes") << " put back";
    if (changedSince > 0) out << ", " << changedSince << " left as changed after the run";
    out << ".\n";
    return changedSince == 0;
}

}  // namespace platform::journal
