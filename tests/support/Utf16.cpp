/*
 * Writes each 16-bit unit low byte first, so 'A' (0x0041) becomes 41 00; a surrogate pair simply
 * gives four bytes.
 */
#include "tests/support/Utf16.h"

namespace test_support {

std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Built by count, since a "\0\0" literal would be taken as an empty string.
std::string Utf16Text(std::u16string_view text) { return Utf16(text) + std::string(2, '\0'); }

}  // namespace test_support
