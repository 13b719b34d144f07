// Windows programs run by Wine in the machine: WINEPREFIX points at the machine, and its
// registry goes to Wine's files before the program starts and comes back after it ends.
#pragma once

#include <string>

namespace platform::host {

// Whether the runner command starts Wine: its program's file name begins with "wine".
bool IsWineRunner(const std::string& command);

// Installs the runner hooks of the kernel for that command.
void UseWineRunner(const std::string& command);

}  // namespace platform::host
