#include "engine/CharCase.h"

namespace engine {

namespace {

unsigned char UpperOf(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // Latin-1 letters of code page 1252; 0xF7 is the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

unsigned char LowerOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

template <typename Map>
std::string Mapped(std::string_view text, Map map) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string CharUpper(std::string_view text) { return Mapped(text, UpperOf); }
std::string CharLower(std::string_view text) { return Mapped(text, LowerOf); }

std::string AsciiLower(std::string_view text) {
    return Mapped(text, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; });
}

std::string AsciiUpper(std::string_view text) {
    return Mapped(text, [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

}  // namespace engine
