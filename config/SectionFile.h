// A text file made of sections that hold keys, held in memory and edited line by line;
// the line format is left to the derived class.
#pragma once

#include "engine/TextFile.h"
#include "platform/kernel/WinError.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace config {

// Tab, line feed, vertical tab, form feed, carriage return and space; never a byte of 0x80 and above.
bool IsWhiteSpace(char c);
// True for an empty line or one of white space only.
bool IsBlankLine(std::string_view line);
// Section and key names compare with the ASCII letters folded.
bool SameProfileName(std::string_view a, std::string_view b);

class SectionFile : public engine::TextFile {
public:
    virtual bool IsSectionLine(const std::string& line) const = 0;
    virtual std::string SectionNameOf(const std::string& line) const = 0;
    virtual std::string MakeSectionLine(std::string_view name) const = 0;
    virtual bool IsKeyLine(const std::string& line) const = 0;
    virtual std::string KeyNameOf(const std::string& line) const = 0;
    virtual std::string ValueOf(const std::string& line) const = 0;
    virtual std::string MakeKeyLine(std::string_view key, std::string_view value) const = 0;

    // Reads the file with every line kept whole and builds the index; false (index
    // untouched) when the file cannot be opened.
    virtual bool Load(const std::string& path);
    void RebuildIndex();
    // The position of the key line found (its value in value), or None().
    virtual Position GetValue(std::string_view section, std::string_view key, std::string& value);
    // Replaces the key's line or inserts a new one; returns the line written.
    virtual Position SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's lines, or with no key every line of the section; returns the count.
    virtual int DeleteEntries(std::string_view section, std::optional<std::string_view> key);

    // The first section line of that name, or None().
    Position FindSection(std::string_view name);
    bool HasDuplicateSections() const { return duplicate_; }

    // Writes every line followed by CR LF, replacing the file in one step.
    platform::kernel::WinError Save(const std::string& path) const;

private:
    std::unordered_map<std::string, Position> index_;
    bool duplicate_ = false;
};

}  // namespace config
