// The engine's texts as UTF-16 and in the Windows ANSI code page, for file formats that
// store one of them.
#pragma once

#include <string>
#include <string_view>

namespace platform::shell {

// UTF-8 where the bytes are valid UTF-8; any other byte is a character of code page 1252,
// the code page the installation scripts of the time were written in.
std::u16string ToUtf16(std::string_view text);
// Code page 1252; characters it lacks become "?", as the system's conversion does.
std::string ToAnsi(std::u16string_view text);

}  // namespace platform::shell
