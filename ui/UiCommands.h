// The script commands of the user interface, and its start: the custom controls' classes.
#pragma once

#include "engine/Command.h"

#include <span>

namespace ui {

std::span<const engine::CommandEntry> UiCommands();

// Registers the window classes of the Thermometer and the spin control.
void RegisterControlClasses();

}  // namespace ui
