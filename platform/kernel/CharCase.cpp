// The one case table of code page 1252.
#include "platform/kernel/CharCase.h"

namespace platform::kernel {

namespace {

// Maps by byte value, independent of the host's locale: 0xE9 becomes 0xC9 by the fixed distance,
// and the pairs outside that pattern are listed one by one. 0xDF matches no case and stays as it
// is.
unsigned char UpperOf(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // Accented small letters sit 0x20 above their capitals, except the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

// The inverse of UpperOf: 0xC9 becomes 0xE9 and 0x9F becomes 0xFF. A pair changed in one function
// has to change in the other.
unsigned char LowerOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    // The multiplication sign sits among the accented capitals.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

// One byte maps to one byte, so the result is as long as the text.
template <typename Map>
std::string Mapped(std::string_view text, Map map) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string ToUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ToUpperAscii(c);
    return result;
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ToLowerAscii(c);
    return result;
}

std::string CharUpper(std::string_view text) { return Mapped(text, UpperOf); }

std::string CharLower(std::string_view text) { return Mapped(text, LowerOf); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding case here does not change a length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

// The result is a view into the caller's text and must not outlive it; a text of blanks alone
// gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace platform::kernel
