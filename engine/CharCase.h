// CharUpperA and CharLowerA of the Windows ANSI code page (1252), and the plain A-Z forms.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string CharUpper(std::string_view text);
std::string CharLower(std::string_view text);
// Only the letters A to Z, as the C runtime's strlwr and strupr in the "C" locale.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine
