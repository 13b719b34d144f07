// The installation script in memory: its lines, label index, reading position and the
// return stack of "call".
#pragma once

#include "engine/TextFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ScriptFile : public TextFile {
public:
    // Reads the script and indexes its labels; reports its own errors.
    void Load(const std::string& path);
    // Computes the checksum and rewrites an automatic checksum line. Always true.
    bool UpdateChecksum(const std::string& path);
    // The next line, variables expanded; none at the end or at a ".." line.
    std::optional<std::string> NextLine();
    // With a label: jumps to the line after it (error 4 when missing). Without: to the first line.
    void GotoLabel(const std::optional<std::string>& label);
    void PushReturn() { returnStack_.push_back(position_); }
    void PopReturn();
    // Lines before the reading position: while a command runs, its 1-based line number.
    int LineNumber();
    const std::string& Path() const { return path_; }

    // Folds the byte sum of the counted lines into the 16-bit script checksum.
    static std::uint16_t FoldChecksum(std::uint32_t sum);

private:
    // Remembers the number of one position, so that walking forward line by line and
    // reporting many errors in one pass never walks the whole list again.
    void RememberLineNumber(int number) {
        numberedPosition_ = position_;
        numberedLine_ = number;
    }

    Position position_ = lines_.end();
    Position numberedPosition_ = lines_.end();
    int numberedLine_ = -1;
    std::unordered_map<std::string, Position> labels_;
    std::vector<Position> returnStack_;
    std::string path_;
};

}  // namespace engine
