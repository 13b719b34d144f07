// What a script command handler receives and returns, and the command table's entries.
#pragma once

#include "engine/Token.h"

#include <span>
#include <string_view>

namespace engine {

// Success with the first unused token (Next), or a code: 0 success without looking at
// the rest of the line, above 0 the string-table id of the error.
class CommandResult {
public:
    static CommandResult Next(TokenPos position) { return CommandResult(position, 0); }
    static CommandResult Code(int code) { return CommandResult(nullptr, code); }

    bool IsNext() const { return position_ != nullptr; }
    TokenPos Position() const { return position_; }
    int CodeValue() const { return code_; }

private:
    CommandResult(TokenPos position, int code) : position_(position), code_(code) {}
    TokenPos position_;
    int code_;
};

using CommandHandler = CommandResult (*)(TokenPos position);

struct CommandEntry {
    std::string_view name;
    CommandHandler handler;
};

}  // namespace engine
