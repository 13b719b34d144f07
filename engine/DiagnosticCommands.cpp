/*
 * Handles the script commands that produce or steer trace output. A handler gets the position of
 * its first argument and returns either Next at the token behind the ones it used or the code of a
 * syntax error. The debug mode and the log file they set live in the current RunState, where
 * DebugPrint and LogPrint read them.
 */
#include "engine/DiagnosticCommands.h"

#include "engine/Diagnostics.h"
#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "resources/ResourceIds.h"

namespace engine {

CommandResult DebugCommand(TokenPos position) {
    if (position->IsString()) {
        // The script's text goes in as an argument and not as the format, so percent signs in it
        // are printed as they are.
        DebugPrint("%s\n", {position->text});
    } else if (position->IsNumber()) {
        // The number is a set of bits: debug 3 turns on both the debugger and the log file, debug
        // 0 silences DebugPrint.
        CurrentRun()->debugMode = position->number;
    } else {
        return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    return CommandResult::Next(position + 1);
}

CommandResult LogCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    LogPrint("%s\n", {position->text});
    return CommandResult::Next(position + 1);
}

CommandResult LogFileCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& path = position->text;
    std::string mode = "a+t";
    ++position;
    if (position->IsString()) {
        mode = position->text;
        ++position;
    }
    RunState& app = *CurrentRun();
    // The old log is given up before the open, so a failed open leaves no log at all; the command
    // still succeeds and LogPrint then drops its text.
    app.logFile.reset();
    // A mode outside the standard ones fails like a file that cannot be opened.
    if (auto file = platform::kernel::CrtFile::Open(path, mode)) app.logFile = std::move(*file);
    return CommandResult::Next(position);
}

CommandResult DumpVarsCommand(TokenPos position) {
    Variables().DumpVars();
    return CommandResult::Next(position);
}

}  // namespace engine
