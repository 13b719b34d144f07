/*
 * Parses and builds the lines of an indented configuration format, where the first character tells
 * a section line from a key line. A key line is split at KeyEnd, which counts off keyWordCount_
 * words; the name lies before that point and the value after it. The lookups that take a key set
 * this count through WithKeyWords, run the SectionFile operation and set it back. The count is a
 * plain member, so two such operations must not overlap on one object.
 */
#include "config/CfgFile.h"

namespace config {

namespace {

std::size_t SkipWhiteSpace(std::string_view text, std::size_t position) {
    while (position < text.size() && IsWhiteSpace(text[position])) ++position;
    return position;
}

std::size_t SkipWord(std::string_view text, std::size_t position) {
    while (position < text.size() && !IsWhiteSpace(text[position])) ++position;
    return position;
}

int CountWords(std::string_view text) {
    int count = 0;
    for (std::size_t position = SkipWhiteSpace(text, 0); position < text.size();
         position = SkipWhiteSpace(text, SkipWord(text, position))) {
        ++count;
    }
    return count;
}

}  // namespace

bool CfgFile::IsSectionLine(const std::string& line) const { return !line.empty() && !IsWhiteSpace(line[0]); }

std::string CfgFile::SectionNameOf(const std::string& line) const {
    std::string_view name(line);
    while (!name.empty() && IsWhiteSpace(name.back())) name.remove_suffix(1);
    return std::string(name);
}

std::string CfgFile::MakeSectionLine(std::string_view name) const { return std::string(name); }

bool CfgFile::IsKeyLine(const std::string& line) const {
    // A line of nothing but white space is neither a key line nor a section line.
    return !line.empty() && IsWhiteSpace(line[0]) && !IsBlankLine(line);
}

std::size_t CfgFile::KeyEnd(std::string_view line) const {
    std::size_t position = SkipWhiteSpace(line, 0);
    // With a count of 2, the line "device mouse com1" ends its key after "mouse", leaving "com1"
    // as the value. A line with fewer words is all key.
    for (int word = 0; word < keyWordCount_ && position < line.size(); ++word) {
        if (word > 0) position = SkipWhiteSpace(line, position);
        position = SkipWord(line, position);
    }
    return position;
}

// A key name is kept whole however long it is: cutting it would make two keys equal.
std::string CfgFile::KeyNameOf(const std::string& line) const {
    std::string key;
    const std::size_t end = KeyEnd(line);
    // Words are joined by one space whatever separated them in the line, so differences in spacing
    // do not make different names.
    for (std::size_t position = SkipWhiteSpace(line, 0); position < end; position = SkipWhiteSpace(line, position)) {
        const std::size_t wordEnd = SkipWord(line, position);
        if (!key.empty()) key += ' ';
        key.append(line, position, wordEnd - position);
        position = wordEnd;
    }
    return key;
}

std::string CfgFile::ValueOf(const std::string& line) const {
    // KeyEnd never passes the end of the line, so a line without a value gives an empty string
    // here.
    std::string_view value = std::string_view(line).substr(SkipWhiteSpace(line, KeyEnd(line)));
    while (!value.empty() && IsWhiteSpace(value.back())) value.remove_suffix(1);
    return std::string(value);
}

std::string CfgFile::MakeKeyLine(std::string_view key, std::string_view value) const {
    // The leading tab is what makes IsKeyLine recognise the line when it is read again.
    return "\t" + std::string(key) + " " + std::string(value);
}

template <typename Operation>
auto CfgFile::WithKeyWords(std::string_view key, Operation operation) {
    keyWordCount_ = CountWords(key);
    auto result = operation();
    keyWordCount_ = 1;
    return result;
}

CfgFile::Position CfgFile::GetValue(std::string_view section, std::string_view key, std::string& value) {
    return WithKeyWords(key, [&] { return SectionFile::GetValue(section, key, value); });
}

CfgFile::Position CfgFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    return WithKeyWords(key, [&] { return SectionFile::SetValue(section, key, value); });
}

int CfgFile::DeleteEntries(std::string_view section, std::optional<std::string_view> key) {
    // Without a key there are no words to count, so the count stays at 1.
    if (!key) return SectionFile::DeleteEntries(section, key);
    return WithKeyWords(*key, [&] { return SectionFile::DeleteEntries(section, key); });
}

}  // namespace config
