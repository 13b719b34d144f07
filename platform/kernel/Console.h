// The host's standard error as a status line for long work without a window.
#pragma once

#include <string_view>

namespace platform::kernel {

// True when standard error is a terminal, where a line rewritten in place can be read.
bool StandardErrorIsTerminal();
// Writes the text to standard error at once.
void WriteStandardError(std::string_view text);

}  // namespace platform::kernel
