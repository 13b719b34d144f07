/*
 * Holds an INI file as its raw bytes and a list of lines that refer to those bytes by offset.
 * Parse builds the list; an edit finds its place through the lines, changes the bytes and parses
 * again, because the old offsets no longer fit. Looking up a value uses an index of key lines
 * built on demand, while listing keys and editing walk the line range of a section. Text outside
 * an edited place keeps its exact form.
 */
#include "platform/profile/ProfileText.h"

#include "platform/kernel/CharCase.h"

#include <algorithm>
#include <unordered_set>

namespace platform::profile {

namespace {

// Removes one matching pair, so 'a b' in quotes loses them, but a lone quote or two different
// quotes stay. The size test keeps a single quote character from counting as both ends.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool SameName(std::string_view a, std::string_view b) {
    return kernel::EqualsIgnoreCase(kernel::TrimBlanks(a), kernel::TrimBlanks(b));
}

// Names are compared without regard to case and blanks around them: one folded text for a
// section and a key.
std::string KeyOfName(std::string_view section, std::string_view key) {
    std::string folded = kernel::ToUpperAscii(kernel::TrimBlanks(section));
    // The NUL keeps the two names apart; without it section "ab" with key "c" would fold to the
    // same text as section "a" with key "bc".
    folded += '\0';
    folded += kernel::ToUpperAscii(kernel::TrimBlanks(key));
    return folded;
}

}  // namespace

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

void ProfileText::Parse() {
    lines_.clear();
    keyLines_.clear();
    // The index holds line numbers, so it must be dropped whenever the lines are rebuilt.
    keyLinesBuilt_ = false;
    // The part must be a view into bytes_ itself, never into a copy, or the pointer difference
    // means nothing.
    const auto offset = [this](std::string_view part) { return static_cast<std::size_t>(part.data() - bytes_.data()); };
    const auto setName = [&](Line& line, std::string_view name) {
        line.nameBegin = offset(name);
        line.nameSize = name.size();
    };
    std::size_t position = 0;
    while (position < bytes_.size()) {
        Line line;
        line.begin = position;
        // CR LF, LF and a CR alone all end a line, as files from any system have them.
        std::size_t end = bytes_.find_first_of("\r\n", position);
        if (end == std::string::npos) end = bytes_.size();
        line.end = end;
        // A last line without a line end keeps next equal to end; LineEnd and SetValue recognise
        // it by that.
        line.next = end;
        // For "a\r\nb" the first line has end 1 and next 3; for "a\nb" next is 2. A CR as the very
        // last byte compares unequal and counts as one character.
        if (end < bytes_.size()) line.next = end + (bytes_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        position = line.next;

        std::string_view text = kernel::TrimBlanks(std::string_view(bytes_).substr(line.begin, line.end - line.begin));
        const std::size_t close = text.find(']');
        const std::size_t equals = text.find('=');
        // The order of these tests matters: comments and headers may contain "=", so they are
        // taken first, and "[a]=b" is the section "a". A "[" without "]" falls through, which
        // makes "[a=b" a key named "[a".
        if (text.empty()) {
            line.kind = LineKind::Blank;
        } else if (text.front() == ';') {
            line.kind = LineKind::Comment;
        } else if (text.front() == '[' && close != std::string_view::npos) {
            line.kind = LineKind::Section;
            setName(line, kernel::TrimBlanks(text.substr(1, close - 1)));
        } else if (equals == std::string_view::npos) {
            line.kind = LineKind::Key;
            setName(line, text);
        } else if (kernel::TrimBlanks(text.substr(0, equals)).empty()) {
            // A line such as "=x" has no name to find it by, but it stays in the bytes and counts
            // as a filled line when a key is added.
            line.kind = LineKind::Other;
        } else {
            line.kind = LineKind::Key;
            setName(line, kernel::TrimBlanks(text.substr(0, equals)));
            line.hasValue = true;
            // The split is at the first "=", so a="x=y" gives the name a and the value x=y.
            const std::string_view value = Unquoted(kernel::TrimBlanks(text.substr(equals + 1)));
            line.valueBegin = offset(value);
            line.valueSize = value.size();
        }
        lines_.push_back(std::move(line));
    }
}

// Each range runs from the header up to, but not including, the next header or the end of the
// list: "[a]", "x=1", "[b]" gives (0, 2) for "a". Lines before the first header belong to no
// range.
std::vector<std::pair<std::size_t, std::size_t>> ProfileText::SectionRanges(std::string_view section) const {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::Section || !SameName(Name(lines_[i]), section)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != LineKind::Section) ++end;
        ranges.emplace_back(i, end);
        // The loop's increment then lands on the next header, which may bear the same name and
        // start a range of its own.
        i = end - 1;
    }
    return ranges;
}

// Fills mutable members from a const method, so the first lookup after a parse must not run on two
// threads at once.
const std::unordered_map<std::string, std::size_t>& ProfileText::KeyLines() const {
    if (keyLinesBuilt_) return keyLines_;
    std::unordered_set<std::string> sectionsSeen;
    std::string_view section;
    bool firstOfItsName = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::Section) {
            section = Name(line);
            // A repeated section name makes insert report false, and the keys below that header
            // stay out of the index until a header with a new name.
            firstOfItsName = sectionsSeen.insert(kernel::ToUpperAscii(section)).second;
        } else if (line.kind == LineKind::Key && firstOfItsName) {
            // emplace keeps the entry already there, so the first of several equal keys wins. A
            // bare "x" is indexed too and hides a later "x=1", for which GetValue then gives none.
            keyLines_.emplace(KeyOfName(section, Name(line)), i);
        }
    }
    keyLinesBuilt_ = true;
    return keyLines_;
}

std::optional<std::string> ProfileText::GetValue(std::string_view section, std::string_view key) const {
    const auto& keyLines = KeyLines();
    const auto found = keyLines.find(KeyOfName(section, key));
    if (found == keyLines.end()) return std::nullopt;
    const Line& line = lines_[found->second];
    return line.hasValue ? std::optional<std::string>(Value(line)) : std::nullopt;
}

// Keys without "=" are listed as well, and a key that occurs twice appears twice.
std::vector<std::string> ProfileText::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const auto ranges = SectionRanges(section);
    if (ranges.empty()) return names;
    for (std::size_t i = ranges.front().first + 1; i < ranges.front().second; ++i) {
        if (lines_[i].kind == LineKind::Key) names.emplace_back(Name(lines_[i]));
    }
    return names;
}

std::vector<std::string> ProfileText::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Section) names.emplace_back(Name(line));
    }
    return names;
}

std::string ProfileText::LineEnd() const {
    for (const Line& line : lines_) {
        if (line.next > line.end) return bytes_.substr(line.end, line.next - line.end);
    }
    return "\r\n";
}

bool ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string lineEnd = LineEnd();
    const auto ranges = SectionRanges(section);
    if (ranges.empty()) {
        std::string added;
        // After "x=1" without a line end, one line end finishes that line and a second leaves a
        // blank line before the new header. A last line that is already blank gets no second one,
        // and an empty file starts directly with the header.
        if (!lines_.empty()) {
            const Line& last = lines_.back();
            if (last.next == last.end) added += lineEnd;
            if (last.kind != LineKind::Blank) added += lineEnd;
        }
        added += "[" + std::string(kernel::TrimBlanks(section)) + "]" + lineEnd;
        added += std::string(kernel::TrimBlanks(key)) + "=" + std::string(value) + lineEnd;
        bytes_ += added;
        Parse();
        return true;
    }
    const auto [header, end] = ranges.front();
    // Starting at the header puts the first key of an empty section directly below it.
    std::size_t lastFilled = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind == LineKind::Key && SameName(Name(line), key)) {
            // The line is rewritten in the system's form, keeping the key as the file spells it.
            const std::string text = std::string(Name(line)) + "=" + std::string(value);
            // The bytes are compared, not the values: setting x to 1 on "x = 1" still rewrites the
            // line as "x=1", and a second call returns false.
            if (bytes_.compare(line.begin, line.end - line.begin, text) == 0) return false;
            bytes_.replace(line.begin, line.end - line.begin, text);
            // Parse clears lines_, so the reference `line` must not be used after this.
            Parse();
            return true;
        }
        if (line.kind != LineKind::Blank) lastFilled = i;
    }
    // With "[a]", "x=1", a blank line and "[b]", a new key goes below "x=1" and the blank line
    // stays in front of "[b]".
    const Line& after = lines_[lastFilled];
    std::string inserted = std::string(kernel::TrimBlanks(key)) + "=" + std::string(value) + lineEnd;
    if (after.next == after.end) inserted.insert(0, lineEnd);
    bytes_.insert(after.next, inserted);
    Parse();
    return true;
}

// The ranges must be in ascending order and apart from each other. Erasing from the back keeps the
// earlier offsets right: removing (0, 5) first would move a range at (10, 15) to (5, 10).
void ProfileText::RemoveLines(const std::vector<std::pair<std::size_t, std::size_t>>& byteRanges) {
    for (auto range = byteRanges.rbegin(); range != byteRanges.rend(); ++range)
        bytes_.erase(range->first, range->second - range->first);
    Parse();
}

// Repeated keys go too, since removing just the first would let GetValue find the next one in the
// same section.
bool ProfileText::DeleteKey(std::string_view section, std::string_view key) {
    std::vector<std::pair<std::size_t, std::size_t>> removed;
    for (const auto& [header, end] : SectionRanges(section)) {
        for (std::size_t i = header + 1; i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind == LineKind::Key && SameName(Name(line), key)) removed.emplace_back(line.begin, line.next);
        }
    }
    if (removed.empty()) return false;
    RemoveLines(removed);
    return true;
}

bool ProfileText::DeleteSection(std::string_view section) {
    std::vector<std::pair<std::size_t, std::size_t>> removed;
    // A header without lines has end - 1 equal to header, so the range is still valid and covers
    // that one line.
    for (const auto& [header, end] : SectionRanges(section))
        removed.emplace_back(lines_[header].begin, lines_[end - 1].next);
    if (removed.empty()) return false;
    RemoveLines(removed);
    return true;
}

}  // namespace platform::profile
