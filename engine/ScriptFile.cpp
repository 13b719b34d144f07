/*
 * Holds a script as lines and moves a reading position through them. Loading comes first, since it
 * builds the label index and sets the position to the first line; the checksum pass may then
 * replace a line, and it rewinds. After that NextLineText hands out one line at a time and
 * TokensOfLastLine cuts that same line, so they are called in that order. Jumps and returns only
 * set the position, and a remembered pair of position and line number spares recounting.
 */
#include "engine/ScriptFile.h"

#include "engine/Diagnostics.h"
#include "engine/Token.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace kernel = platform::kernel;

namespace {

bool IsCountedLine(const std::string& line) { return !line.empty() && line[0] != ';'; }

}  // namespace

void ScriptFile::Load(const std::string& path) {
    path_ = path;
    if (!Read(path)) FatalError(resources::IDS_UNABLE_TO_LOAD_SCRIPT, {path});
    labels_.clear();
    tokenCache_.clear();
    lastLine_ = nullptr;
    int number = 0;
    for (Position line = lines_.begin(); line != lines_.end(); ++line) {
        position_ = std::next(line);
        // While the index is built, the position stands behind the line at hand, so LineNumber
        // gives a duplicate label's own number at once.
        RememberLineNumber(++number);
        if (line->empty() || (*line)[0] != ':') continue;
        std::string label = kernel::CharLower(std::string_view(*line).substr(1));
        if (labels_.contains(label)) ScriptError(resources::IDS_DUPLICATE_LABEL);
        labels_[std::move(label)] = position_;
    }
    position_ = lines_.begin();
    RememberLineNumber(0);
}

std::uint16_t ScriptFile::FoldChecksum(std::uint32_t sum) {
    // The second addition takes in the carry of the first: 0x1FFFF gives 1 + 0xFFFF = 0x10000,
    // then 0x10001, whose complement cut to 16 bits is 0xFFFE. A sum of 0 gives 0xFFFF.
    const std::uint32_t t = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<std::uint16_t>(~(t + (t >> 16)) & 0xFFFF);
}

bool ScriptFile::UpdateChecksum(const std::string& path) {
    std::uint32_t sum = 0;
    std::optional<Position> automaticLine;
    bool statedLine = false;
    position_ = lines_.begin();
    RememberLineNumber(0);
    for (Position line = lines_.begin(); line != lines_.end(); ++line) {
        if (!IsCountedLine(*line)) continue;
        const TokenList tokens = TokenizeScriptLine(*line);
        // Checksum lines stay out of the sum, so writing the result into one does not change it.
        if (tokens[0].IsWord() && kernel::EqualsIgnoreCase(tokens[0].text, "scriptchecksum")) {
            const Token& value = tokens[1];
            if (value.IsString() && kernel::EqualsIgnoreCase(value.text, "auto_calculate_checksum")) {
                if (automaticLine)
                    ScriptError(resources::IDS_BAD_CHECKSUM);
                else
                    automaticLine = line;
            } else if (value.IsNumber()) {
                if (statedLine) ScriptError(resources::IDS_BAD_CHECKSUM);
                statedLine = true;
            } else {
                ScriptError(resources::IDS_BAD_CHECKSUM);
            }
            continue;
        }
        // Bytes count as signed: 0xE9 adds -23, that is 0xFFFFFFE9 modulo 2^32.
        for (const char c : *line)
            sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    if (automaticLine) {
        lines_.erase(*automaticLine);
        std::string checksumLine = "scriptchecksum \"auto_calculate_checksum\" " + std::to_string(FoldChecksum(sum));
        if (lines_.empty())
            lines_.push_back(std::move(checksumLine));
        else
            InsertAfter(lines_.begin(), std::move(checksumLine));
        // The media may be read-only; the checksum is then simply not written back.
        Write(path);
    }
    // The position may still name the erased line, so it is taken anew.
    position_ = lines_.begin();
    RememberLineNumber(0);
    return true;
}

std::optional<std::string> ScriptFile::NextLine() {
    const std::optional<std::string_view> text = NextLineText();
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<std::string_view> ScriptFile::NextLineText() {
    if (position_ == lines_.end()) return std::nullopt;
    const std::string& raw = *position_;
    // The number is carried on only when it belongs to this position; after a jump it stays
    // unknown until LineNumber counts.
    const int number = numberedPosition_ == position_ ? numberedLine_ + 1 : -1;
    ++position_;
    if (number > 0) RememberLineNumber(number);
    lastLine_ = &raw;
    lastExpanded_ = raw.find('%') != std::string::npos;
    std::string_view line = raw;
    if (lastExpanded_) {
        Variables().ExpandVarsInto(raw, expanded_);
        line = expanded_;
    }
    // Tested after expansion, so a variable can supply the end mark too.
    if (line == "..") return std::nullopt;
    return line;
}

std::shared_ptr<const TokenList> ScriptFile::TokensOfLastLine() {
    if (lastLine_ == nullptr) return std::make_shared<const TokenList>(TokenizeScriptLine(""));
    if (lastExpanded_) return std::make_shared<const TokenList>(TokenizeScriptLine(expanded_));
    // The key is the line's address, so the text is compared as well; a caller's shared list
    // outlives a replaced entry.
    CachedTokens& cached = tokenCache_[lastLine_];
    if (!cached.tokens || cached.text != *lastLine_) {
        cached.text = *lastLine_;
        cached.tokens = std::make_shared<const TokenList>(TokenizeScriptLine(cached.text));
    }
    return cached.tokens;
}

void ScriptFile::GotoLabel(const std::optional<std::string>& label) {
    if (!label) {
        position_ = lines_.begin();
        return;
    }
    const auto found = labels_.find(*label);
    if (found == labels_.end()) {
        ScriptError(resources::IDS_LABEL_NOT_FOUND, {*label});
        return;
    }
    position_ = found->second;
}

void ScriptFile::PopReturn() {
    if (returnStack_.empty()) {
        ScriptError(resources::IDS_RETURN_STACK_EMPTY);
        return;
    }
    // NextLineText has moved on before a line runs, so a position pushed by that line already
    // names the one after it.
    position_ = returnStack_.back();
    returnStack_.pop_back();
}

int ScriptFile::LineNumber() {
    if (numberedLine_ >= 0 && numberedPosition_ == position_) return numberedLine_;
    int number = 0;
    for (Position line = lines_.begin(); line != position_; ++line) ++number;
    RememberLineNumber(number);
    return number;
}

}  // namespace engine
