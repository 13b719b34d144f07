// The comparison commands and the commands that set variables from text and paths.
#pragma once

#include "engine/Command.h"

namespace engine {

CommandResult IfEqCommand(TokenPos position);
CommandResult IfNeqCommand(TokenPos position);
CommandResult IfPatCommand(TokenPos position);
CommandResult IfNpatCommand(TokenPos position);
CommandResult SetCommand(TokenPos position);
CommandResult StrLwrCommand(TokenPos position);
CommandResult StrUprCommand(TokenPos position);
CommandResult ParsePathCommand(TokenPos position);
CommandResult QualifyCommand(TokenPos position);
CommandResult ShortNameCommand(TokenPos position);
CommandResult SearchEnvCommand(TokenPos position);

}  // namespace engine
