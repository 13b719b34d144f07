#include "platform/journal/Undo.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/EntryAccess.h"
#include "platform/journal/HostFiles.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/JournalLock.h"
#include "platform/journal/Place.h"
#include "platform/journal/RegistryUndo.h"
#include "platform/journal/UtcTime.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/Machine.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/StoreError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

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
// since the entries in it are journaled on their own. A file is known by its size and its
// time to the nanosecond, not by its inode, which a copied machine does not keep.
bool Unchanged(const EntryState& left, const EntryState& now) {
    if (left.kind != now.kind) return false;
    switch (left.kind) {
    case EntryKind::File: return left.size == now.size && left.modified == now.modified;
    case EntryKind::Link: return left.linkTarget == now.linkTarget;
    default: return true;
    }
}

// Whether the entry is back as it was before the run (an earlier undo got that far); a file
// must hold its old content too, since two versions of a file may share size and time.
bool InBeforeState(const EntryRecord& entry, const EntryAt& at, EntryAccess& access, int area) {
    const EntryState& before = entry.before;
    if (!Unchanged(before, at.state)) return false;
    if (before.kind == EntryKind::Absent || before.kind == EntryKind::Link) return true;
    if (before.mode != at.state.mode) return false;
    return before.kind != EntryKind::File || access.HoldsSavedContent(at, area, entry.saved);
}

bool Below(const Place& ancestor, const Place& place) {
    return ancestor.drive == place.drive && ancestor.names.size() < place.names.size() &&
           std::equal(ancestor.names.begin(), ancestor.names.end(), place.names.begin());
}

Place ParentOf(Place place) {
    place.names.pop_back();
    return place;
}

// The machine's own layout a run changes when it opens the machine: drive links and images.
bool IsMachineLayout(const Place& place) {
    return place.InMachineDirectory() && (place.names[0] == "disk-images" || place.names[0] == "dosdevices");
}

// The directory of the machine where its disk images are unpacked, one directory per image.
bool IsImageCache(const Place& place) {
    return place.InMachineDirectory() && place.names.size() == 2 && place.names[0] == "disk-images" &&
           !place.names[1].starts_with("drive-");
}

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

enum class Step { Restore, Done, Left };

// Whether name is a temporary the run's engine left beside one of the names: the form of
// FileReplacement's temporaries, with the run's process.
bool IsRunTemporary(const std::string& name, const std::set<std::string>& names, const RunRecord& run) {
    const std::size_t marker = name.rfind(".~");
    if (!name.starts_with(".") || marker == std::string::npos || marker < 2) return false;
    if (!names.contains(name.substr(1, marker - 1))) return false;
    if (!run.pid) return kernel::FileReplacement::IsLeftOver(name);
    return name.substr(marker + 2).starts_with(std::to_string(*run.pid) + "-");
}

class EntryCheck {
public:
    EntryCheck(const std::vector<EntryRecord>& entries, const std::vector<Place>& places, const RunRecord& run,
               EntryAccess& access, int area, std::ostream& messages)
        : entries_(entries), places_(places), run_(run), access_(access), area_(area), messages_(messages) {
        for (const Place& place : places)
            if (!place.names.empty()) children_[ParentOf(place).Text()].insert(place.names.back());
    }

    // Decides for each entry what the undo does with it, naming each that someone changed.
    std::vector<Step> Steps() {
        std::vector<Step> steps(entries_.size(), Step::Restore);
        for (std::size_t i = 0; i < entries_.size(); ++i) steps[i] = StepOf(entries_[i], places_[i]);
        // A directory that holds something left stays, and so does every directory above it.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (steps[i] != Step::Left) continue;
            for (std::size_t j = 0; j < entries_.size(); ++j)
                if (steps[j] == Step::Restore && Below(places_[j], places_[i])) steps[j] = Step::Left;
        }
        return steps;
    }

    std::size_t Changed() const { return changed_; }

    // The temporaries the run's engine left beside its entries, by the place of their directory.
    std::map<std::string, std::vector<std::string>> Temporaries() {
        std::map<std::string, std::vector<std::string>> found;
        for (const auto& [directory, names] : children_) {
            const auto place = ParsePlace(directory);
            if (!place) continue;
            const EntryAt at = access_.Find(*place);
            if (at.reach != EntryAt::Reach::Found || at.state.kind != EntryKind::Directory) continue;
            for (const std::string& name : access_.NamesIn(at))
                if (IsRunTemporary(name, names, run_)) found[directory].push_back(name);
        }
        return found;
    }

private:
    Step StepOf(const EntryRecord& entry, const Place& place) {
        const EntryAt at = access_.Find(place);
        if (at.reach == EntryAt::Reach::LinkOnTheWay) return Changed(entry, "a symbolic link stands on its way");
        if (at.reach == EntryAt::Reach::NoDrive) return Changed(entry, "its drive has no directory");
        const EntryState& now = at.state;
        if (InBeforeState(entry, at, access_, area_)) return Step::Done;
        // A run cut off in the middle of its last change has no state of that one.
        if (entry.after && !Unchanged(*entry.after, now))
            return Changed(entry, "the run left " + StateText(*entry.after) + ", now there is " + StateText(now));
        const bool removesDirectory = now.kind == EntryKind::Directory && entry.before.kind != EntryKind::Directory;
        if (removesDirectory && !IsMachineLayout(place)) {
            const std::set<std::string>& known = children_[place.Text()];
            std::vector<std::string> unknown;
            for (const std::string& name : access_.NamesIn(at))
                if (!known.contains(name) && !IsRunTemporary(name, known, run_)) unknown.push_back(name);
            if (!unknown.empty())
                return Changed(entry, "it holds " + NameList(unknown) + ", which the run did not make");
        }
        return Step::Restore;
    }

    Step Changed(const EntryRecord& entry, const std::string& how) {
        messages_ << Shown(entry) << " was changed after " << RunName(run_) << ": " << how << "\n";
        ++changed_;
        return Step::Left;
    }

    static std::string NameList(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        constexpr std::size_t kShown = 5;
        std::string text;
        for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i > 0 ? ", \"" : "\"") + names[i] + "\"";
        if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
        return text;
    }

    const std::vector<EntryRecord>& entries_;
    const std::vector<Place>& places_;
    const RunRecord& run_;
    EntryAccess& access_;
    int area_;
    std::ostream& messages_;
    // The names the run recorded in each directory, by the directory's place.
    std::map<std::string, std::set<std::string>> children_;
    std::size_t changed_ = 0;
};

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
        ForgetUndoneRun(database, run.id, areaPath);
        ReportUndone(out, run, count.restored, registryRecords.size(), changedSince);
        return changedSince == 0;
    } catch (const registry::StoreError& error) {
        throw JournalError(name + " was not undone: the registry cannot be written: " + error.what());
    }
}

}  // namespace platform::journal
