// The script commands of file installation, and the copy list each run starts with.
#pragma once

#include "engine/Command.h"

#include <span>

namespace install {

std::span<const engine::CommandEntry> InstallCommands();

}  // namespace install
