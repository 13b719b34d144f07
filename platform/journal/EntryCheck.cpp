#include "platform/journal/EntryCheck.h"

#include "platform/journal/UtcTime.h"
#include "platform/kernel/FileReplacement.h"

#include <algorithm>

namespace platform::journal {

namespace {

std::string RunName(const RunRecord& run) { return "run " + std::to_string(run.id); }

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

// Whether name is a temporary the run's engine left beside one of the names: the form of
// FileReplacement's temporaries, with the run's process.
bool IsRunTemporary(const std::string& name, const std::set<std::string>& names, const RunRecord& run) {
    const std::size_t marker = name.rfind(".~");
    if (!name.starts_with(".") || marker == std::string::npos || marker < 2) return false;
    if (!names.contains(name.substr(1, marker - 1))) return false;
    if (!run.pid) return kernel::FileReplacement::IsLeftOver(name);
    return name.substr(marker + 2).starts_with(std::to_string(*run.pid) + "-");
}

std::string NameList(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i > 0 ? ", \"" : "\"") + names[i] + "\"";
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

}  // namespace

std::string Shown(const EntryRecord& entry) {
    return entry.windows.empty() ? entry.host : entry.windows + " (" + entry.host + ")";
}

bool IsMachineLayout(const Place& place) {
    return place.InMachineDirectory() && !place.names.empty() &&
           (place.names[0] == "disk-images" || place.names[0] == "dosdevices");
}

bool IsImageCache(const Place& place) {
    return place.InMachineDirectory() && place.names.size() == 2 && place.names[0] == "disk-images" &&
           !place.names[1].starts_with("drive-");
}

EntryCheck::EntryCheck(const std::vector<EntryRecord>& entries, const std::vector<Place>& places, const RunRecord& run,
                       EntryAccess& access, int area, std::ostream& messages)
    : entries_(entries), places_(places), run_(run), access_(access), area_(area), messages_(messages) {
    for (const Place& place : places)
        if (!place.names.empty()) children_[ParentOf(place).Text()].insert(place.names.back());
}

std::vector<Step> EntryCheck::Steps() {
    std::vector<Step> steps(entries_.size(), Step::Restore);
    for (std::size_t i = 0; i < entries_.size(); ++i) steps[i] = StepOf(entries_[i], places_[i]);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (steps[i] != Step::Left) continue;
        for (std::size_t j = 0; j < entries_.size(); ++j)
            if (steps[j] == Step::Restore && Below(places_[j], places_[i])) steps[j] = Step::Left;
    }
    return steps;
}

std::map<std::string, std::vector<std::string>> EntryCheck::Temporaries() {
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

Step EntryCheck::StepOf(const EntryRecord& entry, const Place& place) {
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
        if (!unknown.empty()) return Changed(entry, "it holds " + NameList(unknown) + ", which the run did not make");
    }
    return Step::Restore;
}

Step EntryCheck::Changed(const EntryRecord& entry, const std::string& how) {
    messages_ << Shown(entry) << " was changed after " << RunName(run_) << ": " << how << "\n";
    ++changed_;
    return Step::Left;
}

}  // namespace platform::journal
