// The script commands of network client setup.
#pragma once

#include "engine/Command.h"

#include <span>

namespace net {

std::span<const engine::CommandEntry> NetCommands();

}  // namespace net
