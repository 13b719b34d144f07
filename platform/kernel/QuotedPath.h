// Host paths as messages show them.
#pragma once

#include <filesystem>
#include <string>

namespace platform::kernel {

// The path in double quotes: "/home/me/machine".
std::string QuotedPath(const std::filesystem::path& path);

}  // namespace platform::kernel
