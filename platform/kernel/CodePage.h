// Code page 1252, the Windows ANSI code page of the engine's texts, against Unicode
// (MultiByteToWideChar and WideCharToMultiByte for CP_ACP).
#pragma once

#include <string>
#include <string_view>

namespace platform::kernel {

// Every byte has a character; the five bytes that code page 1252 leaves undefined map to
// the C1 control of the same value, as the system's conversion does.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; '?' for a character that the code page does not have.
unsigned char UnicodeToCp1252(char32_t character);

std::u32string DecodeCp1252(std::string_view bytes);
std::string EncodeCp1252(std::u32string_view text);

}  // namespace platform::kernel
