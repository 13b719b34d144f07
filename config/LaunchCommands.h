// The spawn and winexec commands: programs started from the script.
#pragma once

#include "engine/Command.h"

namespace config {

// spawn ["nowait"] COMMANDLINE: starts the program, waits for it unless "nowait", and
// sets SPAWNSTATUS to 0 or the error of the failed start.
engine::CommandResult SpawnCommand(engine::TokenPos position);
// winexec COMMANDLINE [SHOW]: starts the program; a failed start ends the run.
engine::CommandResult WinExecCommand(engine::TokenPos position);

}  // namespace config
