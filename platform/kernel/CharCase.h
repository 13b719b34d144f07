// Case and blanks in Windows text: CharUpperA and CharLowerA of code page 1252, the A-to-Z
// forms of the C runtime's "C" locale, names compared without regard to case, and the
// blanks around names and values of INI files.
#pragma once

#include <string>
#include <string_view>

namespace platform::kernel {

inline char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Only the letters A to Z change, as strupr and strlwr do in the "C" locale.
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

// CharUpperA and CharLowerA: the accented letters of code page 1252 change too.
std::string CharUpper(std::string_view text);
std::string CharLower(std::string_view text);

// Equal but for the case of A to Z, as the system matches the names of files, classes,
// commands and services; bytes above 127 must be equal, whatever the host's locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The text without the blanks (space, tab, vertical tab, form feed) at either end, as the
// profile functions read the names and values of INI lines.
std::string_view TrimBlanks(std::string_view text);

}  // namespace platform::kernel
