// The file system commands mkdir, delfile, deltree, rename and check.
#pragma once

#include "engine/Command.h"

namespace install {

engine::CommandResult MkdirCommand(engine::TokenPos position);
engine::CommandResult DelFileCommand(engine::TokenPos position);
engine::CommandResult DelTreeCommand(engine::TokenPos position);
engine::CommandResult RenameCommand(engine::TokenPos position);
engine::CommandResult CheckCommand(engine::TokenPos position);

}  // namespace install
