// The script commands of the engine itself: flow control, diagnostics, variables and strings.
#pragma once

#include "engine/Command.h"

#include <span>

namespace engine {

std::span<const CommandEntry> EngineCommands();

}  // namespace engine
