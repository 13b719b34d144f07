// The commands message, title and helpfile.
#pragma once

#include "engine/Command.h"

namespace ui {

engine::CommandResult MessageCommand(engine::TokenPos position);
engine::CommandResult TitleCommand(engine::TokenPos position);
engine::CommandResult HelpFileCommand(engine::TokenPos position);

}  // namespace ui
