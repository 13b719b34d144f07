// The process command: starts a Process subclass named by its run-time class name.
#pragma once

#include "engine/Command.h"

namespace net {

engine::CommandResult ProcessCommand(engine::TokenPos position);

}  // namespace net
