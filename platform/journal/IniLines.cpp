/*
 * Parses INI text into section, key and value lines and compares two versions of it. Both
 * comparisons parse the whole text first and match names through the same ASCII case folding,
 * while values are compared exactly and results keep the spelling of the file they came from. One
 * comparison looks only at the first line of each name, the other counts repeated lines one by
 * one. Nothing is kept between calls.
 */
#include "platform/journal/IniLines.h"

#include <algorithm>
#include <map>
#include <utility>

namespace platform::journal {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Only a to z are raised, so bytes of other characters, such as those of a UTF-8 sequence, stay as
// they are.
std::string Folded(const std::string& text) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return folded;
}

using LineKey = std::pair<std::string, std::string>;

LineKey KeyOf(const IniLine& line) { return {Folded(line.section), Folded(line.key)}; }

std::map<LineKey, std::string> FirstValues(const std::vector<IniLine>& lines) {
    std::map<LineKey, std::string> values;
    // emplace does not replace an existing key, so the first value of a repeated name stays.
    for (const IniLine& line : lines) values.emplace(KeyOf(line), line.value);
    return values;
}

}  // namespace

std::vector<IniLine> ParseIniLines(const std::string& text) {
    std::vector<IniLine> lines;
    std::string section;
    bool inSection = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // For "[Rename] x" the bracket closes at 7 and six characters from 1 give "Rename".
            // Without a closing bracket the rest of the line is the name.
            section = Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        // The split is at the first equals sign: "a=b=c" gives key "a" and value "b=c".
        lines.push_back({section, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
    }
    return lines;
}

std::vector<IniLineChange> DiffIniLines(const std::string& before, const std::string& after) {
    const std::vector<IniLine> oldLines = ParseIniLines(before);
    const std::vector<IniLine> newLines = ParseIniLines(after);
    const std::map<LineKey, std::string> oldValues = FirstValues(oldLines);
    const std::map<LineKey, std::string> newValues = FirstValues(newLines);
    std::vector<IniLineChange> changes;
    std::map<LineKey, bool> seen;
    for (const IniLine& line : newLines) {
        const LineKey key = KeyOf(line);
        // A repeated name is skipped after its first line, so line.value below is the value that
        // counts.
        if (!seen.emplace(key, true).second) continue;
        const auto old = oldValues.find(key);
        if (old == oldValues.end())
            changes.push_back({line.section, line.key, std::nullopt, line.value});
        else if (old->second != line.value)
            changes.push_back({line.section, line.key, old->second, line.value});
    }
    for (const IniLine& line : oldLines) {
        const LineKey key = KeyOf(line);
        // The same map also keeps a removed name that was repeated in the old file from being
        // reported twice.
        if (newValues.contains(key) || !seen.emplace(key, true).second) continue;
        changes.push_back({line.section, line.key, line.value, std::nullopt});
    }
    return changes;
}

std::vector<IniLine> AddedSectionLines(const std::string& before, const std::string& after,
                                       const std::string& section) {
    const std::string wanted = Folded(section);
    std::vector<IniLine> oldLines;
    for (const IniLine& line : ParseIniLines(before))
        if (Folded(line.section) == wanted) oldLines.push_back(line);
    std::vector<IniLine> added;
    for (const IniLine& line : ParseIniLines(after)) {
        if (Folded(line.section) != wanted) continue;
        const auto same = std::find_if(oldLines.begin(), oldLines.end(), [&](const IniLine& old) {
            return Folded(old.key) == Folded(line.key) && old.value == line.value;
        });
        // Each old line can match one new line only, so it is used up here: one old "NUL=a"
        // against two new ones leaves one added.
        if (same != oldLines.end())
            oldLines.erase(same);
        else
            added.push_back(line);
    }
    return added;
}

}  // namespace platform::journal
