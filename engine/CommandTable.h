// The fixed table of every script command of the engine.
#pragma once

#include "engine/Command.h"

#include <span>

namespace engine {

std::span<const CommandEntry> CommandTable();

}  // namespace engine
