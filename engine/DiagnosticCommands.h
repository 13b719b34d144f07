// The trace commands debug, log and logfile, and dumpvars.
#pragma once

#include "engine/Command.h"

namespace engine {

CommandResult DebugCommand(TokenPos position);
CommandResult LogCommand(TokenPos position);
CommandResult LogFileCommand(TokenPos position);
CommandResult DumpVarsCommand(TokenPos position);

}  // namespace engine
