// The indented format of ".cfg" files: section lines in the first column, key lines
// indented under them, a key made of the first words of its line.
#pragma once

#include "config/SectionFile.h"

namespace config {

class CfgFile : public SectionFile {
public:
    bool IsSectionLine(const std::string& line) const override;
    std::string SectionNameOf(const std::string& line) const override;
    std::string MakeSectionLine(std::string_view name) const override;
    bool IsKeyLine(const std::string& line) const override;
    std::string KeyNameOf(const std::string& line) const override;
    std::string ValueOf(const std::string& line) const override;
    std::string MakeKeyLine(std::string_view key, std::string_view value) const override;

    // These match as many words of a key line as the key argument has; everything
    // else sees one word.
    Position GetValue(std::string_view section, std::string_view key, std::string& value) override;
    Position SetValue(std::string_view section, std::string_view key, std::string_view value) override;
    int DeleteEntries(std::string_view section, std::optional<std::string_view> key) override;

private:
    // Where the first N words of a line end, N being the key word count.
    std::size_t KeyEnd(std::string_view line) const;
    // Runs an operation with the key word count of the key, then puts it back to 1.
    template <typename Operation>
    auto WithKeyWords(std::string_view key, Operation operation);

    int keyWordCount_ = 1;
};

}  // namespace config
