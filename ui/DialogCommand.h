// The "dialog" command: opens a script dialog of a class named by the script and makes the
// engine wait until the dialog ends.
#pragma once

#include "engine/Command.h"

#include <string_view>

namespace platform::gui {
struct RuntimeClass;
}

namespace ui {

engine::CommandResult DialogCommand(engine::TokenPos position);

// The script dialog class of that run-time class name, compared without regard to case;
// none when scripts cannot open such a class.
const platform::gui::RuntimeClass* FindDialogClass(std::string_view name);

}  // namespace ui
