// The command table of the whole program: the slices of every subsystem in one list.
#pragma once

#include "engine/Command.h"

#include <span>

namespace app {

std::span<const engine::CommandEntry> CommandTable();

}  // namespace app
