// What every program prints for --version: its name and the project's one version.
#pragma once

#include <string>
#include <string_view>

namespace buildinfo {

// The project's version, for example "1.0.0".
std::string_view ProjectVersion();

// "<program> (setup-engine) <version>\n", the line --version prints.
std::string VersionLine(std::string_view program);

}  // namespace buildinfo
