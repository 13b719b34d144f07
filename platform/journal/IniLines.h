// The key lines of an INI file and what changed between two versions of it, as the profile
// functions read them: sections and keys without regard to case, the first of a name counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::journal {

struct IniLine {
    std::string section;
    std::string key;
    std::string value;
};

// Every "key=value" line in order; lines outside a section and comments are left out.
std::vector<IniLine> ParseIniLines(const std::string& text);

struct IniLineChange {
    std::string section;
    std::string key;
    std::optional<std::string> before;  // none: the line was added
    std::optional<std::string> after;   // none: the line was removed
};

// Changed and added lines in the order of the new file, then the removed ones.
std::vector<IniLineChange> DiffIniLines(const std::string& before, const std::string& after);

// The lines of one section that the new file has beyond the old one (duplicates counted),
// for sections such as [Rename] of WININIT.INI where a key may repeat.
std::vector<IniLine> AddedSectionLines(const std::string& before, const std::string& after, const std::string& section);

}  // namespace platform::journal
