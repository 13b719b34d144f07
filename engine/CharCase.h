// The engine's former names for the case rules of Windows text, forwarding to their one
// home, platform/kernel/CharCase.h, until the build list drops them.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string CharUpper(std::string_view text);
std::string CharLower(std::string_view text);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine
