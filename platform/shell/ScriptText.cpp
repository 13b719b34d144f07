/*
 * Converts text of mixed encoding to UTF-16, and UTF-16 to code page 1252. ToUtf16 asks DecodeUtf8
 * at each position and falls back to code page 1252 for a single byte when no valid sequence
 * starts there.
 */
#include "platform/shell/ScriptText.h"

#include "platform/kernel/CodePage.h"

namespace platform::shell {

namespace {

// The length of a valid UTF-8 sequence at the start of text and its code point; 0 when
// the bytes there are no valid multi-byte sequence.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
    // The text must not be empty. Leads C0 and C1 could only start overlong forms, and those above
    // F4 only values past 10FFFF, so they fall to the last branch, as does ASCII.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro sign.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 for 0, and encoded surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
    std::u16string result;
    while (!text.empty()) {
        char32_t codePoint = 0;
        std::size_t length = DecodeUtf8(text, codePoint);
        if (length == 0) {
            result += static_cast<char16_t>(kernel::Cp1252ToUnicode(static_cast<unsigned char>(text[0])));
            length = 1;
        } else if (codePoint >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            codePoint -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            result += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
        text.remove_prefix(length);
    }
    return result;
}

std::string ToAnsi(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    // Units are converted one by one, so a surrogate pair yields two characters.
    for (const char16_t unit : text) result += static_cast<char>(kernel::UnicodeToCp1252(unit));
    return result;
}

}  // namespace platform::shell
