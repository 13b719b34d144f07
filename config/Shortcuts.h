// The mkshortcut command: a shell link file written through the shell's link object.
#pragma once

#include "engine/Command.h"

#include <cstdint>
#include <optional>
#include <string>

namespace config {

// Writes the link file LINK pointing at TARGET with the fields that are given; false
// when the link could not be written.
bool MakeShortcut(const std::string& target, const std::string& link, const std::optional<std::string>& arguments,
                  const std::optional<std::string>& workingDirectory, const std::optional<std::string>& description,
                  std::optional<std::int32_t> showCommand);

engine::CommandResult MkShortcutCommand(engine::TokenPos position);

}  // namespace config
