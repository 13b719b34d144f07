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

std::string RunName(const RunRecord& run) { return "run " + std::to_string(run.id); }

// The run the request names, or the newest one not undone.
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

// A later run may build on what this one changed, so that one is undone first.
void RequireNoLaterRun(const std::vector<RunRecord>& runs, const RunRecord& run, bool force) {
    for (const RunRecord& later : runs) {
        if (later.id <= run.id || later.undone || force) continue;
        throw JournalError(RunName(run) + " cannot be undone while a later run is in place: " + RunHeadline(later) +
                           "; undo that one first, or use --force");
    }
}

// Checked before anything is changed, so a damaged journal changes nothing.
void RequireSavedContents(const std::vector<EntryRecord>& entries, const fs::path& area) {
    for (const EntryRecord& entry : entries) {
        if (entry.before.kind != EntryKind::File) continue;
        if (StateOf(area / entry.saved).kind != EntryKind::File)
            throw JournalError("the change journal is damaged: the old content of " + Shown(entry) + " is missing (" +
                               (area / entry.saved).string() + ")");
    }
}

// Marks each entry someone changed after the run, with one message each; an undo leaves those.
std::vector<bool> FindChangedAfterRun(const std::vector<EntryRecord>& entries, const std::string& name,
                                      std::ostream& messages) {
    std::vector<bool> changed(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].after) continue;
        const EntryState now = StateOf(entries[i].host);
        if (Unchanged(*entries[i].after, now)) continue;
        messages << Shown(entries[i]) << " was changed after " << name << ": the run left "
                 << StateText(*entries[i].after) << ", now there is " << StateText(now) << "\n";
        changed[i] = true;
    }
    return changed;
}

void RequireNoneChanged(std::size_t changedSince, const std::string& name, bool force) {
    if (changedSince > 0 && !force)
        throw JournalError(name + " was not undone: " + std::to_string(changedSince) +
                           (changedSince == 1 ? " entry was" : " entries were") +
                           " changed after it (--force undoes the rest and leaves those)");
}

// All registry changes in one transaction, before any file: a registry that cannot be written
// refuses the undo as a whole.
void PutBackRegistry(const fs::path& machineDirectory, const std::vector<RegistryRecord>& records,
                     const std::string& name) {
    if (records.empty()) return;
    try {
        registry::RegistryStore store(machineDirectory / "registry.db");
        store.InTransaction(true, [&] { UndoRegistry(store, records); });
    } catch (const registry::StoreError& error) {
        throw JournalError(name + " was not undone: the registry cannot be written: " + error.what());
    }
}

struct PutBackCount {
    std::size_t restored = 0;
    std::size_t failed = 0;
};

// Newest entry first, so a directory the run made is emptied before it is removed.
PutBackCount PutBackEntries(const std::vector<EntryRecord>& entries, const std::vector<bool>& skip,
                            const fs::path& area, std::ostream& messages) {
    PutBackCount count;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (skip[i]) continue;
        if (const auto error = Restore(entries[i], area)) {
            messages << *error << "\n";
            ++count.failed;
        } else {
            ++count.restored;
        }
    }
    return count;
}

// Directory times last, deepest first: putting entries back changed them again.
void PutBackDirectoryTimes(const std::vector<EntryRecord>& entries, const std::vector<DirectoryTimes>& recorded) {
    std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> times;
    for (const EntryRecord& entry : entries)
        if (entry.before.kind == EntryKind::Directory)
            times.push_back({entry.host, {entry.before.accessed, entry.before.modified}});
    for (const DirectoryTimes& directory : recorded)
        times.push_back({directory.host, {directory.accessed, directory.modified}});
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [host, time] : times)
        if (StateOf(host).kind == EntryKind::Directory) SetTimes(host, time.first, time.second);
}

void ReportPartialUndo(std::ostream& messages, const std::string& name, std::size_t failed, std::size_t entries) {
    messages << name << " was undone in part: " << failed << " of " << entries
             << " entries could not be put back; the journal keeps the run\n";
}

// The run record stays, marked undone; what it recorded and its old contents go.
void ForgetUndoneRun(JournalDatabase& database, RunId run, const fs::path& area) {
    database.Begin();
    database.ForgetRun(run);
    database.MarkUndone(run);
    database.Commit();
    std::error_code ignored;
    fs::remove_all(area, ignored);
}

void ReportUndone(std::ostream& out, const RunRecord& run, std::size_t restored, std::size_t registryChanges,
                  std::size_t changedSince) {
    out << "Undid " << RunHeadline(run) << ": " << restored << (restored == 1 ? " entry" : " entries")
        << " of the drives and " << registryChanges << (registryChanges == 1 ? " registry change" : " registry changes")
        << " put back";
    if (changedSince > 0) out << ", " << changedSince << " left as changed after the run";
    out << ".\n";
}

}  // namespace

bool UndoRun(const fs::path& machineDirectory, const UndoRequest& request, std::ostream& out, std::ostream& messages) {
    JournalDatabase database(machineDirectory, JournalDatabase::Mode::Read);
    const std::vector<RunRecord> runs = database.Runs();
    const RunRecord run = ChooseRun(runs, request);
    const std::string name = RunName(run);
    RequireNoLaterRun(runs, run, request.force);

    const std::vector<EntryRecord> entries = database.Entries(run.id);
    const fs::path area = database.RunArea(run.id);
    RequireSavedContents(entries, area);
    const std::vector<bool> changed = FindChangedAfterRun(entries, name, messages);
    const auto changedSince = static_cast<std::size_t>(std::count(changed.begin(), changed.end(), true));
    RequireNoneChanged(changedSince, name, request.force);

    const std::vector<RegistryRecord> registryRecords = database.RegistryChanges(run.id);
    PutBackRegistry(machineDirectory, registryRecords, name);
    const PutBackCount count = PutBackEntries(entries, changed, area, messages);
    PutBackDirectoryTimes(entries, database.DirectoryTimesOf(run.id));
    if (count.failed > 0) {
        ReportPartialUndo(messages, name, count.failed, entries.size());
        return false;
    }
    ForgetUndoneRun(database, run.id, area);
    ReportUndone(out, run, count.restored, registryRecords.size(), changedSince);
    return changedSince == 0;
}

}  // namespace platform::journal
