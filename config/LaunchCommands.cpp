/*
 * Starts programs for the script, each command checking its tokens before it launches anything.
 * The two report a failed start differently: spawn leaves the error in a variable and lets the
 * script go on, while winexec raises a script error. Both return the position after the tokens
 * they used.
 */
#include "config/LaunchCommands.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/Process.h"
#include "resources/ResourceIds.h"

namespace config {

namespace kernel = platform::kernel;

using engine::CommandResult;
using engine::TokenPos;

namespace {

constexpr std::uint32_t kShowNormal = 1;

}  // namespace

CommandResult SpawnCommand(TokenPos position) {
    bool wait = true;
    if (position->IsWord()) {
        if (!kernel::EqualsIgnoreCase(position->text, "nowait")) {
            return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
        }
        wait = false;
        ++position;
    }
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    auto process = kernel::CreateProcess((position++)->text);
    if (!process) {
        // A failed start is no script error: the script has to test SPAWNSTATUS itself.
        engine::Variables().SetVarNumber("SPAWNSTATUS", static_cast<std::int32_t>(process.Error()));
        return CommandResult::Next(position);
    }
    // The wait blocks the engine's one thread: its window handles nothing until the program ends.
    if (wait) process->Wait(kernel::INFINITE);
    process->Close();
    // Zero says that the program was started; its exit code is not read, even after a wait.
    engine::Variables().SetVarNumber("SPAWNSTATUS", 0);
    return CommandResult::Next(position);
}

CommandResult WinExecCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // The whole command line is normalized as a path: "/x" options reach the program as "\x".
    const engine::Path commandLine((position++)->text);
    // The show state is optional: a token that is not a number is left for whatever follows the
    // command.
    std::uint32_t show = kShowNormal;
    if (position->IsNumber()) show = static_cast<std::uint32_t>((position++)->number);
    const std::uint32_t result = kernel::WinExec(commandLine.Text(), show);
    if (result <= 32) engine::ScriptError(resources::IDS_WINEXEC_ERROR, {result});
    return CommandResult::Next(position);
}

}  // namespace config
