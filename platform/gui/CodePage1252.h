// Windows-1252, the code page of the engine's texts: conversion to and from Unicode.
#pragma once

#include <string>

namespace platform::gui {

// Every byte has a character; the five bytes that Windows-1252 leaves undefined map to the
// C1 control of the same value, as Windows' MultiByteToWideChar does.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; '?' for a character that the code page does not have.
unsigned char UnicodeToCp1252(char32_t character);

std::u32string DecodeCp1252(const std::string& bytes);
std::string EncodeCp1252(const std::u32string& text);

}  // namespace platform::gui
