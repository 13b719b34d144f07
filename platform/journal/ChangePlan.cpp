/*
 * Turns the journal's records of one run into a plan of net changes: paths, INI lines, pending
 * renames and registry entries. BuildChangePlan compares each entry's state before the run with
 * its state after it, and sends changed INI files on to a comparison of their lines. Registry
 * records are folded together so that several writes to one value show as one change. What cannot
 * be shown becomes a note in the plan instead of an error.
 */
#include "platform/journal/ChangePlan.h"

#include "platform/journal/IniLines.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

// Upper-cases ASCII letters only ('a' 97 becomes 'A' 65); other bytes stay as they are, whatever
// the locale.
std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

// Only the text is folded, so the suffix must be given in upper case.
bool EndsWithFolded(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && Folded(text.substr(text.size() - suffix.size())) == suffix;
}

// An empty file gives an empty string; nullopt means it could not be opened.
std::optional<std::string> ReadFile(const fs::path& host) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first matching pair wins. The added "/" keeps a match to whole path parts: with /tmp/v shown
// as /m, /tmp/v/a becomes /m/a but /tmp/vx stays.
std::string ShownHost(const std::string& host, const HostNames& names) {
    for (const auto& [from, to] : names) {
        if (host == from) return to;
        if (host.starts_with(from + "/")) return to + host.substr(from.size());
    }
    return host;
}

// Compares recorded attributes, not contents, so a file rewritten with the same bytes but a new
// time counts as changed.
bool SameFile(const EntryState& a, const EntryState& b) {
    return a.kind == b.kind && a.inode == b.inode && a.size == b.size && a.modified == b.modified && a.mode == b.mode &&
           a.linkTarget == b.linkTarget;
}

bool IsFileKind(EntryKind kind) { return kind == EntryKind::File || kind == EntryKind::Link; }

// The kind is passed separately because a deletion is described by what was there before and a
// creation by what came after. A directory stays a directory even if its name ends in .LNK.
void AddPath(ChangePlan& plan, const EntryRecord& entry, EntryKind kind, PathAction action, const HostNames& names) {
    PathChange change;
    change.kind = kind == EntryKind::Directory         ? PathKind::Directory
                  : EndsWithFolded(entry.host, ".LNK") ? PathKind::Shortcut
                                                       : PathKind::File;
    change.action = action;
    change.windows = entry.windows;
    change.host = ShownHost(entry.host, names);
    plan.paths.push_back(change);
}

// The INI lines a run changed in one file: its old content from the journal against the
// file as the run left it, which is the one there now unless someone changed it since.
void AddIniLines(ChangePlan& plan, JournalDatabase& database, RunId run, const EntryRecord& entry,
                 const EntryState& after) {
    const std::string shown = entry.windows.empty() ? entry.host : entry.windows;
    std::string before;
    // When there was no file before, the old content stays empty and every line counts as new; a
    // deleted file likewise leaves the new content empty.
    if (IsFileKind(entry.before.kind)) {
        const auto old = ReadFile(database.RunArea(run) / entry.saved);
        if (!old) {
            plan.notes.push_back(shown + ": the old content is missing from the journal");
            return;
        }
        before = *old;
    }
    std::string now;
    if (IsFileKind(after.kind)) {
        const auto current = ReadFile(entry.host);
        // The state is taken after the read, so a change made while reading is noticed too.
        if (!current || !SameFile(StateOf(entry.host), after)) {
            plan.notes.push_back(shown + ": changed since the run; its lines are not shown");
            return;
        }
        now = *current;
    }
    // The lines added to the Rename section are shown as pending renames and not as INI lines. The
    // slash in the suffix keeps out names that merely end in WININIT.INI.
    if (EndsWithFolded(entry.host, "/WININIT.INI")) {
        for (const IniLine& line : AddedSectionLines(before, now, "Rename"))
            plan.pendingRenames.push_back({line.key, line.value});
        return;
    }
    for (IniLineChange& line : DiffIniLines(before, now))
        plan.iniLines.push_back({shown, line.section, line.key, std::move(line.before), std::move(line.after)});
}

void AddRegistry(ChangePlan& plan, const std::vector<RegistryRecord>& records) {
    // The maps go from folded names to positions in the vectors, so names differing only in ASCII
    // case are one entry, shown in the spelling and order of its first record. Positions stay
    // valid while the vectors grow; references would not.
    std::map<std::string, std::size_t> keys;
    std::vector<RegistryKeyChange> keyChanges;
    std::map<std::pair<std::string, std::string>, std::size_t> values;
    std::vector<std::pair<RegistryValueChange, bool>> valueChanges;
    for (const RegistryRecord& record : records) {
        const std::string folded = Folded(record.key);
        if (record.operation == RegistryOperation::KeyCreated || record.operation == RegistryOperation::KeyDeleted) {
            const bool created = record.operation == RegistryOperation::KeyCreated;
            const auto found = keys.find(folded);
            if (found == keys.end()) {
                keys.emplace(folded, keyChanges.size());
                keyChanges.push_back({created, record.key});
            } else if (keyChanges[found->second].created != created) {
                // Created and deleted again, or deleted and made again: no change of the key.
                keyChanges[found->second].key.clear();
            }
            continue;
        }
        const auto id = std::make_pair(folded, Folded(record.name));
        auto found = values.find(id);
        if (found == values.end()) {
            RegistryValueChange change{record.key, record.name, std::nullopt, std::nullopt};
            // Only the first record of a value supplies the old data; each later one just replaces
            // the new data. Writes 1 to 2 and then 2 to 3 thus show as 1 to 3.
            if (record.oldPresent) change.before = RegistryValueData{record.oldType, record.oldData};
            found = values.emplace(id, valueChanges.size()).first;
            valueChanges.emplace_back(change, true);
        }
        RegistryValueChange& change = valueChanges[found->second].first;
        if (record.operation == RegistryOperation::ValueSet)
            change.after = RegistryValueData{record.newType, record.newData};
        else
            change.after.reset();
    }
    for (RegistryKeyChange& key : keyChanges)
        if (!key.key.empty()) plan.registryKeys.push_back(std::move(key));
    for (auto& [change, used] : valueChanges)
        if (change.before != change.after) plan.registryValues.push_back(std::move(change));
}

}  // namespace

ChangePlan BuildChangePlan(JournalDatabase& database, RunId run, const HostNames& hostNames) {
    ChangePlan plan;
    // An undo puts the old contents back and lets the journal's copies go: the lines of
    // an undone run's INI files are known no more, the files themselves are.
    const std::optional<RunRecord> record = database.Run(run);
    const bool undone = record && record->undone;
    bool iniFiles = false;
    for (const EntryRecord& entry : database.Entries(run)) {
        // The machine's own layout (drive links, unpacked images) is no change of its drives.
        if (entry.place.starts_with("./")) continue;
        // A run that was cut off left its entries as they are now.
        const EntryState after = entry.after ? *entry.after : StateOf(entry.host);
        const EntryKind before = entry.before.kind;
        if (IsFileKind(before) && IsFileKind(after.kind)) {
            // A file that became a link, or a link that became a file, is one replacement, shown
            // with the new kind.
            if (!SameFile(entry.before, after)) AddPath(plan, entry, after.kind, PathAction::Replaced, hostNames);
        } else {
            // A change between file and directory gives two entries: the old kind deleted and the
            // new one created. A directory that is still a directory gives none.
            if (before != EntryKind::Absent && before != after.kind)
                AddPath(plan, entry, before, PathAction::Deleted, hostNames);
            if (after.kind != EntryKind::Absent && before != after.kind)
                AddPath(plan, entry, after.kind, PathAction::Created, hostNames);
        }
        const bool ini = EndsWithFolded(entry.host, ".INI");
        // Holds for INI files that were created, deleted or changed, and skips those the run left
        // as they were.
        if (ini && (IsFileKind(before) || IsFileKind(after.kind)) &&
            !(IsFileKind(before) && SameFile(entry.before, after))) {
            iniFiles = true;
            if (!undone) AddIniLines(plan, database, run, entry, after);
        }
    }
    // One note stands for all the INI files of an undone run.
    if (undone && iniFiles)
        plan.notes.push_back("the lines the run changed in its INI files were not kept by the undo");
    SortPathChanges(plan.paths);
    AddRegistry(plan, database.RegistryChanges(run));
    return plan;
}

void SortPathChanges(std::vector<PathChange>& paths) {
    // Groups by kind and then by action, in the order of their enum values, and then by path. The
    // path comparison is case-sensitive.
    std::stable_sort(paths.begin(), paths.end(), [](const PathChange& a, const PathChange& b) {
        return std::tie(a.kind, a.action, a.windows, a.host) < std::tie(b.kind, b.action, b.windows, b.host);
    });
}

}  // namespace platform::journal
