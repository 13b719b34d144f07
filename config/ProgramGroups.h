// The progman command: one command of Program Manager's language sent through DDE.
#pragma once

#include "engine/Command.h"

#include <string>

namespace config {

// Sends the text as one execute transaction on a conversation of its own with "PROGMAN".
// False when no conversation could be had; what the server did with the text is only
// written to the debug output.
bool SendProgmanCommand(const std::string& text);

engine::CommandResult ProgmanCommand(engine::TokenPos position);

}  // namespace config
