// The process environment of the machine: the Windows default environment of the
// version it reports, changed by the engine and handed to the programs it starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::kernel {

// Entries of the form NAME=value, in the order they were set.
std::vector<std::string> GetEnvironmentStrings();
std::optional<std::string> GetEnvironmentVariable(const std::string& name);
// _putenv: names compare without regard to case; none or an empty value removes the variable.
void SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

// What a host program gets (the runner of Windows programs too): the machine's variables,
// but PATH, TEMP and TMP as the host has them, so that its tools and temporary files are
// found, and the Windows PATH as WINEPATH, the name Wine gives it.
std::vector<std::string> HostProgramEnvironment();

}  // namespace platform::kernel
