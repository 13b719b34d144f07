#include "engine/RunStep.h"

#include "engine/CommandMap.h"
#include "engine/Diagnostics.h"
#include "engine/RunState.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace {

// The error of one command line: 0 when it succeeded, -1 when it held no command.
int RunLine(ScriptFile& script, std::string_view line) {
    DebugPrint("%s\n", {line});
    // Held here: the handler reads the tokens while the script goes on.
    const std::shared_ptr<const TokenList> tokens = script.TokensOfLastLine();
    const Token& first = tokens->front();
    if (first.kind == TK_END || (first.kind == TK_DELIM && first.delimiter == ';')) return -1;
    if (first.kind != TK_WORD) return resources::IDS_UNRECOGNIZED_COMMAND;
    const CommandResult result = Dispatch(&first);
    if (result.IsNext()) return result.Position()->kind == TK_END ? 0 : resources::IDS_EXTRA_CHARACTERS;
    return result.CodeValue();
}

}  // namespace

bool RunStep() {
    RunState& app = *CurrentRun();
    ScriptFile& script = *app.script;
    int error = -1;
    while (error < 0) {
        const std::optional<std::string_view> line = script.NextLineText();
        if (!line) {
            error = resources::IDS_UNEXPECTED_END_OF_FILE;
            break;
        }
        const bool skipped = line->empty() || line->front() == ';' || line->front() == ':';
        if (!skipped) error = RunLine(script, *line);
        // An error in a line without a command (in its expansion) ends the run before any
        // further command.
        if (error < 0 && app.exitRequested) return true;
    }
    if (error > 0) ScriptError(error);
    return true;
}

}  // namespace engine
