/*
 * Edits a sectioned text file as a list of lines, with an index from each lower-cased section name
 * to the first line that opens it. Load fills both, lookups and edits start at the indexed line
 * and walk forward, asking the derived class what each line is, and Save writes the lines out. The
 * index holds positions, so code that adds or removes section lines by another way must call
 * RebuildIndex before the next lookup.
 */
#include "config/SectionFile.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileReplacement.h"

#include <algorithm>

namespace config {

namespace kernel = platform::kernel;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsWhiteSpace); }

bool SameProfileName(std::string_view a, std::string_view b) { return kernel::EqualsIgnoreCase(a, b); }

bool SectionFile::Load(const std::string& path) {
    auto bytes = platform::kernel::ReadFileBytes(path);
    if (!bytes) {
        // The list is empty then, so no position of the old index may survive.
        lines_.clear();
        RebuildIndex();
        return false;
    }
    // Text mode: a line ends at LF, and a CR right before it belongs to the line end.
    // Lines are kept whole, however long, and no byte ends the file early, so that a
    // file written back loses nothing that the script did not change.
    lines_.clear();
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Only a CR before an LF is dropped: "a\r\n\nb\r" gives "a", an empty line and "b\r".
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        // A last line without LF needs its own case, since npos + 1 wraps to 0 and the loop would
        // never end.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    RebuildIndex();
    return true;
}

void SectionFile::RebuildIndex() {
    index_.clear();
    duplicate_ = false;
    for (Position position = Head(); position != None(); ++position) {
        if (!IsSectionLine(*position)) continue;
        // emplace keeps the first position of a repeated name. One repeat of any name sets the
        // flag for the whole file.
        if (!index_.emplace(kernel::CharLower(SectionNameOf(*position)), position).second) duplicate_ = true;
    }
}

SectionFile::Position SectionFile::FindSection(std::string_view name) {
    const auto found = index_.find(kernel::CharLower(name));
    return found == index_.end() ? None() : found->second;
}

SectionFile::Position SectionFile::GetValue(std::string_view section, std::string_view key, std::string& value) {
    Position position = FindSection(section);
    bool inside = false;
    for (; position != None(); ++position) {
        if (IsSectionLine(*position)) {
            inside = SameProfileName(SectionNameOf(*position), section);
            // Later sections of the same name are searched only when the file has some.
            if (!inside && !duplicate_) return None();
        } else if (inside && IsKeyLine(*position) && SameProfileName(KeyNameOf(*position), key)) {
            // value is written only on a match, so a caller's default survives a failed lookup.
            value = ValueOf(*position);
            return position;
        }
    }
    return None();
}

SectionFile::Position SectionFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    Position sectionLine = None();
    Position insertAfter = None();
    bool inside = false;
    for (Position position = FindSection(section); position != None(); ++position) {
        if (IsSectionLine(*position)) {
            inside = SameProfileName(SectionNameOf(*position), section);
            if (inside) sectionLine = position;
        } else if (inside && IsKeyLine(*position)) {
            if (SameProfileName(KeyNameOf(*position), key)) {
                Replace(position, MakeKeyLine(key, value));
                return position;
            }
            // Remembers the last key line, so a new key goes above trailing blank lines or
            // comments: after the keys a and b and a blank line, c lands right below b.
            insertAfter = position;
        }
    }
    if (sectionLine == None()) {
        if (!Empty() && !IsBlankLine(lines_.back())) Append("");
        sectionLine = Append(MakeSectionLine(section));
        // Appending does not touch the index, so without this entry a later lookup would miss the
        // new section.
        index_.emplace(kernel::CharLower(section), sectionLine);
        insertAfter = sectionLine;
    }
    // A section with no keys yet takes the new one directly under its section line.
    if (insertAfter == None()) insertAfter = sectionLine;
    return InsertAfter(insertAfter, MakeKeyLine(key, value));
}

int SectionFile::DeleteEntries(std::string_view section, std::optional<std::string_view> key) {
    Position position = FindSection(section);
    // The indexed line is about to go, so its entry goes too, after the start position was taken
    // from it. With a key given, section lines stay and the entry remains right.
    if (!key) index_.erase(kernel::CharLower(section));
    int removed = 0;
    bool inside = false;
    while (position != None()) {
        // Taken before the removal, after which position can no longer be advanced.
        const Position next = std::next(position);
        bool remove;
        if (IsSectionLine(*position)) {
            inside = SameProfileName(SectionNameOf(*position), section);
            remove = inside && !key;
        } else {
            // Without a key, comments and blank lines of the section go and are counted too.
            remove = inside && (!key || (IsKeyLine(*position) && SameProfileName(KeyNameOf(*position), *key)));
        }
        if (remove) {
            Remove(position);
            ++removed;
        }
        position = next;
    }
    return removed;
}

kernel::WinError SectionFile::Save(const std::string& path) const {
    std::string bytes;
    for (const std::string& line : lines_) {
        bytes += line;
        // Bare LF line ends become CR LF, and a last line that had no line end gains one.
        bytes += "\r\n";
    }
    return platform::kernel::FileReplacement::Replace(path, bytes);
}

}  // namespace config
