// Sets up and reads the registry of a machine directory from the test process, in REGEDIT4
// text, around runs of the real program.
#pragma once

#include <filesystem>
#include <string>

namespace platform::registry::testing {

// Imports the text (LF line ends are fine) into the machine's registry.
void ImportInto(const std::filesystem::path& machine, const std::string& regText);
// The REGEDIT4 text of the key (the whole registry when empty) with LF line ends;
// "<error N>" when the key does not exist.
std::string ExportFrom(const std::filesystem::path& machine, const std::string& key = "");

}  // namespace platform::registry::testing
