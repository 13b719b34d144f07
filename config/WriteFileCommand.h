// The writefile command: the script lines that follow it, up to "..", written to a file.
#pragma once

#include "engine/Command.h"

namespace config {

engine::CommandResult WriteFileCommand(engine::TokenPos position);

}  // namespace config
