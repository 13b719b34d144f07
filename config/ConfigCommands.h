// The script commands of configuration editing, and the start and end of its profile table.
#pragma once

#include "engine/Command.h"

#include <span>
#include <string>

namespace config {

std::span<const engine::CommandEntry> ConfigCommands();

// Enters the five built-in profiles.
void StartProfiles();
// Points "instinfoini" at the installation information profile beside the script.
void SetInstallationInfo(const std::string& instInfoPath);
// Deletes the profiles that scripts made.
void StopProfiles();

}  // namespace config
