// Program Manager's execute language: bracketed commands such as
// [CreateGroup("Morvane Network")][AddItem(C:\MV\MV.EXE,"Morvane, the client")].
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

struct ProgmanCommand {
    // The command as written, with its brackets, for reports.
    std::string text;
    std::string name;
    // Blanks around an unquoted argument are dropped; an empty one is an argument not given.
    std::vector<std::string> arguments;
    // Why the command cannot be read; empty for a well-formed one.
    std::string error;
};

// Cuts an execute string into its commands, in order. A malformed command is kept with
// its error and reading goes on after its closing bracket; text outside brackets is a
// malformed command of its own.
std::vector<ProgmanCommand> ParseProgmanCommands(std::string_view text);

}  // namespace platform::shell
