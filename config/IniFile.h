// The line format of Windows INI files: "[section]" lines and "key=value" lines.
#pragma once

#include "config/SectionFile.h"

namespace config {

class IniFile : public SectionFile {
public:
    IniFile(int indent = 0, int pad = 0) : indent_(indent), pad_(pad) {}

    bool IsSectionLine(const std::string& line) const override;
    std::string SectionNameOf(const std::string& line) const override;
    std::string MakeSectionLine(std::string_view name) const override;
    bool IsKeyLine(const std::string& line) const override;
    std::string KeyNameOf(const std::string& line) const override;
    std::string ValueOf(const std::string& line) const override;
    std::string MakeKeyLine(std::string_view key, std::string_view value) const override;
    // New key lines copy the spacing of the file's first key line.
    bool Load(const std::string& path) override;

    int Indent() const { return indent_; }
    int Pad() const { return pad_; }

private:
    int indent_;
    int pad_;
};

}  // namespace config
