#include "platform/journal/Undo.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/EntryAccess.h"
#include "platform/journal/EntryCheck.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/JournalLock.h"
#include "platform/journal/Place.h"
#include "platform/journal/RegistryUndo.h"
#include "platform/kernel/Machine.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/StoreError.h"

#include <fcntl.h>

#include <algorithm>
#include <map>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

fs::path MachinePath(const fs::path& machineDirectory) {
    fs::path machine = fs::absolute(machineDirectory).lexically_normal();
    if (!machine.has_filename() && machine != machine.root_path()) machine = machine.parent_path();
    return machine;
}

// The drives of the undone machine are its own links: the machine is opened unless it is
// the current one already.
void UseMachine(const fs::path& machineDirectory) {
    if (kernel::Machine::HasCurrent() && kernel::Machine::Current().Directory() == MachinePath(machineDirectory))
        return;
    kernel::MachineOptions options;
    options.directory = machineDirectory;
    try {
        kernel::Machine::Open(options);
    } catch (const kernel::MachineError& error) {
        throw JournalError(error.what());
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

// Every record must name a place inside the machine: anything else is a damaged journal,
// which stops the undo before anything is changed.
Place RequirePlace(const std::string& stored, const std::string& host, const std::string& name,
                   const fs::path& machineDirectory) {
    if (const auto place = ParsePlace(stored)) return *place;
    throw JournalError("the change journal is damaged: " + name + " records \"" + host +
                       "\", which does not lie inside the machine " + MachinePath(machineDirectory).string());
}

bool IsSavedName(const std::string& saved) {
    return !saved.empty() && std::all_of(saved.begin(), saved.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checked before anything is changed, so a damaged journal changes nothing.
void RequireSavedContents(const std::vector<EntryRecord>& entries, int area, const fs::path& areaPath) {
    for (const EntryRecord& entry : entries) {
        if (entry.before.kind != EntryKind::File) continue;
        if (!IsSavedName(entry.saved))
            throw JournalError("the change journal is damaged: the old content of " + Shown(entry) +
                               " has no name in the journal");
        if (StateOfAt(area, entry.saved).kind != EntryKind::File)
            throw JournalError("the change journal is damaged: the old content of " + Shown(entry) + " is missing (" +
                               (areaPath / entry.saved).string() + ")");
    }
}

void RequireNoneChanged(std::size_t changedSince, const std::string& name, bool force) {
    if (changedSince > 0 && !force)
        throw JournalError(name + " was not undone: " + std::to_string(changedSince) +
                           (changedSince == 1 ? " entry was" : " entries were") +
                           " changed after it (--force undoes the rest and leaves those)");
}

// Whether a drive link of the machine leads into the unpacked image.
bool ImageInUse(const fs::path& machineDirectory, const std::string& cache) {
    const fs::path machine = MachinePath(machineDirectory);
    const fs::path target = machine / "disk-images" / cache;
    std::error_code error;
    for (fs::directory_iterator it(machine / "dosdevices", error), end; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        const fs::path link = fs::read_symlink(it->path(), unreadable);
        if (unreadable) continue;
        const fs::path root = (link.is_absolute() ? link : it->path().parent_path() / link).lexically_normal();
        const fs::path relative = root.lexically_relative(target);
        if (!relative.empty() && *relative.begin() != "..") return true;
    }
    return false;
}

// The run's own temporaries go first: a directory the run made must be empty to go.
void RemoveTemporaries(const std::map<std::string, std::vector<std::string>>& temporaries, EntryAccess& access) {
    for (const auto& [directory, names] : temporaries) {
        const auto place = ParsePlace(directory);
        for (const std::string& temporary : names) {
            Place file = *place;
            file.names.push_back(temporary);
            access.RemoveFile(file);
        }
    }
}

struct PutBackCount {
    std::size_t restored = 0;
    std::size_t failed = 0;
};

// Newest entry first, so a directory the run made is emptied before it is removed.
PutBackCount PutBackEntries(const std::vector<EntryRecord>& entries, const std::vector<Place>& places,
                            const std::vector<Step>& steps, EntryAccess& access, int area,
                            const fs::path& machineDirectory, std::ostream& messages) {
    PutBackCount count;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (steps[i] != Step::Restore) continue;
        const Place& place = places[i];
        std::optional<std::string> error;
        if (IsImageCache(place) && entries[i].before.kind == EntryKind::Absent) {
            // An unpacked image goes with the run that unpacked it, unless a drive still holds it.
            if (!ImageInUse(machineDirectory, place.names.back())) error = access.RemoveTree(place);
        } else if (IsMachineLayout(place) && entries[i].before.kind == EntryKind::Absent) {
            // A directory of the machine's own (the images' one) goes once nothing is in it.
            const EntryAt at = access.Find(place);
            if (at.state.kind != EntryKind::Directory || access.NamesIn(at).empty())
                error = access.Restore(entries[i], place, area);
        } else {
            error = access.Restore(entries[i], place, area);
        }
        if (error) {
            messages << *error << "\n";
            ++count.failed;
        } else {
            ++count.restored;
        }
    }
    return count;
}

// Directory times last, deepest first: putting entries back changed them again.
void PutBackDirectoryTimes(const std::vector<EntryRecord>& entries, const std::vector<Place>& places,
                           const std::vector<DirectoryTimes>& recorded, const std::vector<Place>& recordedPlaces,
                           EntryAccess& access) {
    std::vector<std::pair<Place, std::pair<std::int64_t, std::int64_t>>> times;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].before.kind == EntryKind::Directory)
            times.push_back({places[i], {entries[i].before.accessed, entries[i].before.modified}});
    for (std::size_t i = 0; i < recorded.size(); ++i)
        times.push_back({recordedPlaces[i], {recorded[i].accessed, recorded[i].modified}});
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a.first.names.size() > b.first.names.size(); });
    for (const auto& [place, time] : times) access.SetDirectoryTimes(place, time.first, time.second);
}

void ReportPartialUndo(std::ostream& messages, const std::string& name, std::size_t failed, std::size_t entries) {
    messages << name << " was undone in part: " << failed << " of " << entries
             << " entries could not be put back; the journal keeps the run\n";
}

// The run stays in the journal, marked undone, with what it had changed for the record;
// the old contents it kept for the undo go.
void MarkRunUndone(JournalDatabase& database, RunId run, const fs::path& area) {
    database.Begin();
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
    if (!JournalDatabase::Exists(machineDirectory)) JournalDatabase(machineDirectory, JournalDatabase::Mode::Read);
    // Choosing the run, checking, putting back and marking it undone is one step for every
    // other undo and run of the machine.
    const JournalLock lock(machineDirectory, messages, "waiting for another run on this machine to end");
    JournalDatabase database(machineDirectory, JournalDatabase::Mode::Read);
    const std::vector<RunRecord> runs = database.Runs();
    const RunRecord run = ChooseRun(runs, request);
    const std::string name = RunName(run);
    RequireNoLaterRun(runs, run, request.force);

    const std::vector<EntryRecord> entries = database.Entries(run.id);
    std::vector<Place> places;
    for (const EntryRecord& entry : entries)
        places.push_back(RequirePlace(entry.place, entry.host, name, machineDirectory));
    const std::vector<DirectoryTimes> times = database.DirectoryTimesOf(run.id);
    std::vector<Place> timePlaces;
    for (const DirectoryTimes& directory : times)
        timePlaces.push_back(RequirePlace(directory.place, directory.host, name, machineDirectory));
    const fs::path areaPath = database.RunArea(run.id);
    const kernel::UniqueFd area(::open(areaPath.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    RequireSavedContents(entries, area.Get(), areaPath);

    UseMachine(machineDirectory);
    EntryAccess access(machineDirectory);
    EntryCheck check(entries, places, run, access, area.Get(), messages);
    const std::vector<Step> steps = check.Steps();
    const std::vector<RegistryRecord> registryRecords = database.RegistryChanges(run.id);
    try {
        std::optional<registry::RegistryStore> store;
        RegistryCheck registryCheck;
        if (!registryRecords.empty()) {
            store.emplace(MachinePath(machineDirectory) / "registry.db");
            registryCheck = CheckRegistry(*store, registryRecords, name, messages);
        }
        const std::size_t changedSince = check.Changed() + registryCheck.changed;
        RequireNoneChanged(changedSince, name, request.force);

        // The registry in one transaction before any file: a registry that cannot be written
        // refuses the undo as a whole.
        if (store) store->InTransaction(true, [&] { UndoRegistry(*store, registryRecords, registryCheck); });
        RemoveTemporaries(check.Temporaries(), access);
        const PutBackCount count =
            PutBackEntries(entries, places, steps, access, area.Get(), machineDirectory, messages);
        PutBackDirectoryTimes(entries, places, times, timePlaces, access);
        if (count.failed > 0) {
            ReportPartialUndo(messages, name, count.failed, entries.size());
            return false;
        }
        MarkRunUndone(database, run.id, areaPath);
        ReportUndone(out, run, count.restored, registryRecords.size(), changedSince);
        return changedSince == 0;
    } catch (const registry::StoreError& error) {
        throw JournalError(name + " was not undone: the registry cannot be written: " + error.what());
    }
}

}  // namespace platform::journal
