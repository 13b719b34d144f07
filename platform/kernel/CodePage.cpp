// The one table of code page 1252.
#include "platform/kernel/CodePage.h"

namespace platform::kernel {

namespace {

// 0x80..0x9F, where code page 1252 differs from Latin-1; 0 marks the five undefined bytes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Bytes outside the table equal their Unicode value: 0x80 gives 0x20AC, 0xE9 stays 0xE9, and 0x81,
// whose table entry is 0, falls through to 0x81.
char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

// Undoes Cp1252ToUnicode by searching the table: 0x2122 is at index 25 and gives 0x99.
unsigned char UnicodeToCp1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<unsigned char>(character);
    for (int i = 0; i < 32; ++i) {
        // An undefined byte takes back its own control value, so U+0081 gives 0x81 and decoded
        // bytes survive a round trip; U+0080 finds no match, as 0x80 belongs to 0x20AC, and
        // becomes '?'.
        if (kHigh[i] == 0 && character == static_cast<char32_t>(0x80 + i)) return static_cast<unsigned char>(0x80 + i);
        if (kHigh[i] != 0 && kHigh[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::u32string DecodeCp1252(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (char c : bytes) text += Cp1252ToUnicode(static_cast<unsigned char>(c));
    return text;
}

std::string EncodeCp1252(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) bytes += static_cast<char>(UnicodeToCp1252(c));
    return bytes;
}

}  // namespace platform::kernel
