// The installation script in memory: its lines, label index, reading position and the
// return stack of "call".
#pragma once

#include "engine/CaseBlindName.h"
#include "engine/TextFile.h"
#include "engine/Token.h"

#include <cstdint>
#include <memory>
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
    // NextLine without copying a line that holds nothing to expand: the text stays valid
    // until the next call.
    std::optional<std::string_view> NextLineText();
    // The tokens of the text NextLineText returned last. A line without "%" is cut once:
    // its tokens depend on its text alone, which the cache compares before using them.
    std::shared_ptr<const TokenList> TokensOfLastLine();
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

    struct CachedTokens {
        std::string text;
        std::shared_ptr<const TokenList> tokens;
    };

    Position position_ = lines_.end();
    Position numberedPosition_ = lines_.end();
    int numberedLine_ = -1;
    // Stored lower-cased (CharLower); looked up without a folded copy of the name.
    std::unordered_map<std::string, Position, CaseBlindHash, CaseBlindEqual> labels_;
    std::vector<Position> returnStack_;
    std::string path_;
    // The line NextLineText read last, and its expansion when it held a "%" (the buffer
    // is reused from line to line).
    const std::string* lastLine_ = nullptr;
    bool lastExpanded_ = false;
    std::string expanded_;
    std::unordered_map<const std::string*, CachedTokens> tokenCache_;
};

}  // namespace engine
