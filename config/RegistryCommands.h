// The registry commands: regkey names keys, the others create, fill, query and delete them.
#pragma once

#include "engine/Command.h"

namespace config {

engine::CommandResult RegKeyCommand(engine::TokenPos position);
engine::CommandResult RegCreateKeyCommand(engine::TokenPos position);
engine::CommandResult RegDeleteKeyCommand(engine::TokenPos position);
engine::CommandResult RegDeleteValueCommand(engine::TokenPos position);
engine::CommandResult RegQueryValueCommand(engine::TokenPos position);
engine::CommandResult RegSetValueCommand(engine::TokenPos position);
engine::CommandResult RegSetDefaultCommand(engine::TokenPos position);

}  // namespace config
