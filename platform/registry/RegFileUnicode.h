// The Unicode form of .reg files that regedit of Windows 2000 and later (and Wine's) writes,
// "Windows Registry Editor Version 5.00", against the registry's code page 1252 texts.
#pragma once

#include <string>
#include <string_view>

namespace platform::registry {

constexpr std::string_view kRegedit5Header = "Windows Registry Editor Version 5.00";

// The text of a .reg file in code page 1252: a UTF-16LE file (it begins with its byte-order
// mark) or a UTF-8 one (a byte-order mark, or the version 5 header) decoded, any other file
// as it is (REGEDIT4 is code page 1252 already). RegFileError with the line of a character
// that the code page does not have, or of bytes that are no text of the form.
std::string RegFileTextOf(std::string_view bytes);

// The UTF-16LE bytes of string data (hex(1), hex(2), hex(7) in version 5) as the registry's
// code page 1252 bytes; false for an odd length or a character the code page does not have.
bool Utf16DataToCp1252(std::string_view utf16, std::string& text);
std::string Cp1252DataToUtf16(std::string_view text);

// A whole file in UTF-16LE with its byte-order mark, as regedit writes version 5.
std::string Utf16FileOf(std::string_view cp1252Text);

}  // namespace platform::registry
