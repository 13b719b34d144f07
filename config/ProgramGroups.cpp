/*
 * Passes script commands to Program Manager over a DDE conversation opened for each command, and
 * copies the server's reports to the debug output.
 */
#include "config/ProgramGroups.h"

#include "engine/Diagnostics.h"
#include "platform/shell/DdeConversation.h"
#include "resources/ResourceIds.h"

namespace config {

using engine::CommandResult;
using engine::TokenPos;

bool SendProgmanCommand(const std::string& text) {
    auto conversation = platform::shell::DdeConversation::Connect("PROGMAN", "PROGMAN");
    if (!conversation) {
        engine::DebugPrint("DdeConnect to PROGMAN failed.\n");
        return false;
    }
    for (const std::string& report : conversation->Execute(text)) engine::DebugPrint("%s\n", {report});
    return true;
}

CommandResult ProgmanCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // The brackets of the DDE command syntax are added here, so scripts leave them out. The result
    // is not examined: without a conversation the script still goes on.
    SendProgmanCommand("[" + position->text + "]");
    return CommandResult::Next(position + 1);
}

}  // namespace config
