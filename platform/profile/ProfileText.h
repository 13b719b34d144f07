// The bytes of an INI file with its sections and keys found as the system's profile
// functions find them; an edit changes only the lines it concerns, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::profile {

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string bytes);

    // The value of the first key of that name in the first section of that name, blanks
    // around it and one pair of enclosing quotes removed; none when the key is missing
    // or its line has no "=".
    std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;
    // The keys of the first section of that name, in file order.
    std::vector<std::string> KeyNames(std::string_view section) const;
    std::vector<std::string> SectionNames() const;

    // Each returns whether the bytes changed.
    // Replaces the first such key of the first such section, else adds the key after the
    // section's last line that is not blank, else adds the section at the end.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key from every section of that name.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all of its lines.
    bool DeleteSection(std::string_view section);

    const std::string& Bytes() const { return bytes_; }

private:
    enum class LineKind { Blank, Comment, Section, Key, Other };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;   // before the line end
        std::size_t next = 0;  // after the line end
        LineKind kind = LineKind::Other;
        // Where the name of a section or a key and the value lie in the bytes: lines are
        // parsed again after every change, and copies of their text would cost an
        // allocation or two per line each time. A line without "=" is a key without value.
        std::size_t nameBegin = 0;
        std::size_t nameSize = 0;
        bool hasValue = false;
        std::size_t valueBegin = 0;
        std::size_t valueSize = 0;
    };
    std::string_view Name(const Line& line) const {
        return std::string_view(bytes_).substr(line.nameBegin, line.nameSize);
    }
    std::string_view Value(const Line& line) const {
        return std::string_view(bytes_).substr(line.valueBegin, line.valueSize);
    }

    void Parse();
    // Indexes of the lines that belong to a section of that name (its header first),
    // one range per section, in file order.
    std::vector<std::pair<std::size_t, std::size_t>> SectionRanges(std::string_view section) const;
    // The line end that new lines get: the file's own, CR LF for a file without one.
    std::string LineEnd() const;
    void RemoveLines(const std::vector<std::pair<std::size_t, std::size_t>>& byteRanges);

    // The line of every key GetValue can find, by the folded section and key names: a
    // script reads the same file thousands of times (a copy list's sizes), and a search
    // of its lines each time made a long list quadratic. Built at the first look after
    // the lines were parsed.
    const std::unordered_map<std::string, std::size_t>& KeyLines() const;

    std::string bytes_;
    std::vector<Line> lines_;
    mutable std::unordered_map<std::string, std::size_t> keyLines_;
    mutable bool keyLinesBuilt_ = false;
};

}  // namespace platform::profile
