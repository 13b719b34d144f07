/*
 * Converts entry names between code page 1252 and UTF-8 in both directions. Pure ASCII is the same
 * in both and is returned unchanged at once. Other Windows names are encoded character by
 * character, while host names are first decoded strictly, so that text which is not UTF-8 can be
 * told apart and passed through as bytes.
 */
#include "platform/kernel/HostNames.h"

#include "platform/kernel/CodePage.h"

namespace platform::kernel {

void AppendUtf8(std::string& out, char32_t c) {
    // Each branch picks the shortest form for its range: U+20AC takes the third and becomes E2 82
    // AC. The caller must pass a valid character, as surrogates and values past U+10FFFF are not
    // checked.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// The characters of a UTF-8 text; false when it is not well-formed (overlong forms,
// surrogates and truncated sequences included).
bool DecodeUtf8(std::string_view text, std::u32string& characters) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length; a stray continuation byte such as 0x80
        // matches none and gives 0.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The smallest value for each length exposes overlong forms: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        characters.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string HostNameOf(std::string_view windowsName) {
    if (IsAscii(windowsName)) return std::string(windowsName);
    std::string name;
    name.reserve(windowsName.size() + 8);
    for (char byte : windowsName) AppendUtf8(name, Cp1252ToUnicode(static_cast<unsigned char>(byte)));
    return name;
}

std::string WindowsNameOf(std::string_view hostName, bool* exact) {
    if (exact != nullptr) *exact = true;
    if (IsAscii(hostName)) return std::string(hostName);
    std::u32string characters;
    // The bytes are already the Windows name here, so exact stays true.
    if (!DecodeUtf8(hostName, characters)) return std::string(hostName);
    std::string name = EncodeCp1252(characters);
    // Decoding the result again shows whether any character was changed by the encoding.
    if (exact != nullptr && DecodeCp1252(name) != characters) *exact = false;
    return name;
}

}  // namespace platform::kernel
