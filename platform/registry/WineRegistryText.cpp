/*
 * Converts registry names and value data between UTF-16 and code page 1252. AnsiOfWine and
 * WineOfAnsi do the text, and the name and data functions build on them. The way to 1252 can lose
 * characters, so RegistryCanName tests a name by sending it there and back.
 */
#include "platform/registry/WineRegistryText.h"

#include "platform/kernel/CodePage.h"
#include "platform/registry/KeyName.h"
#include "platform/registry/Registry.h"

namespace platform::registry {

namespace {

bool IsText(std::uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A surrogate pair is one character outside the code page, so it becomes one '?'.
std::u32string Characters(std::u16string_view text) {
    std::u32string characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate fails
        // this test and goes on as one character of its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            characters += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            characters += unit;
        }
    }
    return characters;
}

}  // namespace

std::string AnsiOfWine(std::u16string_view text) { return kernel::EncodeCp1252(Characters(text)); }

std::u16string WineOfAnsi(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text) wide += static_cast<char16_t>(kernel::Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return wide;
}

bool RegistryCanName(std::u16string_view text) {
    // A character that became '?' no longer equals the original, while a '?' that was in the name
    // from the start still passes.
    return text.find_first_of(u"\r\n") == std::u16string_view::npos && WineOfAnsi(AnsiOfWine(text)) == text;
}

std::string RegistryIdentity(std::u16string_view name) { return FoldName(AnsiOfWine(name)); }

std::string AnsiDataOfWine(std::uint32_t type, std::string_view data) {
    // An odd byte count cannot be whole UTF-16 units, so such data passes unchanged; this also
    // keeps data[i + 1] below in range.
    if (!IsText(type) || data.size() % 2 != 0) return std::string(data);
    std::u16string text;
    for (std::size_t i = 0; i < data.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(data[i]) | static_cast<unsigned char>(data[i + 1]) << 8);
    return AnsiOfWine(text);
}

std::string WineDataOfAnsi(std::uint32_t type, std::string_view data) {
    if (!IsText(type)) return std::string(data);
    std::string bytes;
    for (char16_t unit : WineOfAnsi(data)) {
        // Low byte first, the order in which AnsiDataOfWine reads the units.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace platform::registry
