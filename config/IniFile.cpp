/*
 * Tells section lines from key lines in INI text, takes names and values out of them and builds
 * new lines in the same format. Storage and editing of the lines stay with the base class. The
 * extracting methods rely on the caller having tested the line first. Load measures the spacing
 * that MakeKeyLine later gives to new lines.
 */
#include "config/IniFile.h"

namespace config {

namespace {

std::size_t SkipWhiteSpace(std::string_view text, std::size_t position) {
    while (position < text.size() && IsWhiteSpace(text[position])) ++position;
    return position;
}

std::string_view TrimWhiteSpace(std::string_view text) {
    text.remove_prefix(SkipWhiteSpace(text, 0));
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool IniFile::IsSectionLine(const std::string& line) const {
    return !line.empty() && line[0] == '[' && line.find(']') != std::string::npos;
}

// Needs a line that passed IsSectionLine. The first "]" ends the name: in "[boot] x" it is at 5,
// so the 4 characters from 1 give "boot".
std::string IniFile::SectionNameOf(const std::string& line) const { return line.substr(1, line.find(']') - 1); }

std::string IniFile::MakeSectionLine(std::string_view name) const { return "[" + std::string(name) + "]"; }

// There is no comment syntax: a line beginning with ";" that holds a "=" is a key line.
bool IniFile::IsKeyLine(const std::string& line) const {
    const std::size_t first = SkipWhiteSpace(line, 0);
    return first < line.size() && line[first] != '=' && line.find('=') != std::string::npos;
}

std::string IniFile::KeyNameOf(const std::string& line) const {
    return std::string(TrimWhiteSpace(std::string_view(line).substr(0, line.find('='))));
}

// White space is trimmed before the quotes are taken off, so blanks inside the quotes survive. A
// closing quote goes only together with an opening one.
std::string IniFile::ValueOf(const std::string& line) const {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return "";
    std::string_view value = TrimWhiteSpace(std::string_view(line).substr(equals + 1));
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        if (!value.empty() && value.back() == '"') value.remove_suffix(1);
    }
    return std::string(value);
}

std::string IniFile::MakeKeyLine(std::string_view key, std::string_view value) const {
    const std::string pad(static_cast<std::size_t>(pad_), ' ');
    return std::string(static_cast<std::size_t>(indent_), ' ') + std::string(key) + pad + "=" + pad +
           std::string(value);
}

bool IniFile::Load(const std::string& path) {
    if (!SectionFile::Load(path)) return false;
    for (const std::string& line : lines_) {
        if (!IsKeyLine(line)) continue;
        const std::size_t equals = line.find('=');
        // For "  Name = x" the name starts at 2, "=" is at 7 and the value at 9: indent 2, pad 9 -
        // 8 = 1. The blanks after "=" count for both sides.
        indent_ = static_cast<int>(SkipWhiteSpace(line, 0));
        pad_ = static_cast<int>(SkipWhiteSpace(line, equals + 1) - (equals + 1));
        break;
    }
    return true;
}

}  // namespace config
