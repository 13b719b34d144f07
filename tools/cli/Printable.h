// Text from outside (archive member names, WININIT.INI lines) as a terminal may show it.
#pragma once

#include <string>
#include <string_view>

namespace tools::cli {

// Control bytes, and the characters in alsoEscaped, as \xNN: such a text can neither forge
// lines nor talk to the terminal (an escape sequence would set its title).
std::string Printable(std::string_view text, std::string_view alsoEscaped = {});

}  // namespace tools::cli
