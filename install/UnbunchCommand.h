// The unbunch command: puts a bunch archive, all its members or the ones named, on the copy list.
#pragma once

#include "engine/Command.h"

namespace install {

engine::CommandResult UnbunchCommand(engine::TokenPos position);

}  // namespace install
