// Strings handed back in a caller's buffer and length, the way the version functions
// fill their output parameters.
#pragma once

#include <cstdint>
#include <string>

namespace platform::version {

// Copies text with its NUL into a buffer of *length characters and sets *length to the
// size the text needs, NUL included; a text that does not fit is cut to *length - 1
// characters. False when it did not fit. Without a length nothing is written, which is
// only right when there is no buffer either.
bool CopyToBuffer(const std::string& text, char* buffer, std::uint32_t* length);

}  // namespace platform::version
