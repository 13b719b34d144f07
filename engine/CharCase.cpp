/*
 * Passes each call on unchanged, so a case rule is changed in the kernel functions, not here.
 */
#include "engine/CharCase.h"

#include "platform/kernel/CharCase.h"

namespace engine {

// The qualified name matters: a bare CharUpper would find this function and call itself.
std::string CharUpper(std::string_view text) { return platform::kernel::CharUpper(text); }
std::string CharLower(std::string_view text) { return platform::kernel::CharLower(text); }
std::string AsciiLower(std::string_view text) { return platform::kernel::ToLowerAscii(text); }
std::string AsciiUpper(std::string_view text) { return platform::kernel::ToUpperAscii(text); }
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return platform::kernel::EqualsIgnoreCase(a, b); }

}  // namespace engine
