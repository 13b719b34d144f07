// The script commands on profiles: inifile, iniputvar, inigetvar and inigetsection.
#pragma once

#include "engine/Command.h"

namespace config {

engine::CommandResult IniFileCommand(engine::TokenPos position);
engine::CommandResult IniPutVarCommand(engine::TokenPos position);
engine::CommandResult IniGetVarCommand(engine::TokenPos position);
engine::CommandResult IniGetSectionCommand(engine::TokenPos position);

}  // namespace config
