// The jump commands goto, call and return, and exit.
#pragma once

#include "engine/Command.h"

namespace engine {

CommandResult GotoCommand(TokenPos position);
CommandResult CallCommand(TokenPos position);
CommandResult ReturnCommand(TokenPos position);
CommandResult ExitCommand(TokenPos position);

}  // namespace engine
