// The commands that fill the copy list (copylist, copy) and the one that runs it (docopies).
#pragma once

#include "engine/Command.h"

namespace install {

engine::CommandResult CopyListCommand(engine::TokenPos position);
engine::CommandResult CopyCommand(engine::TokenPos position);
engine::CommandResult DoCopiesCommand(engine::TokenPos position);

}  // namespace install
