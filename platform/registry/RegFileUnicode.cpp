/*
 * Converts .reg files and their string data between Unicode and the code page 1252 bytes that the
 * registry works with. Whole files are decoded character by character into a collector that counts
 * lines, so a failure can name its line. String data inside a file goes through a separate path
 * that reports failure by its result and leaves the error to the parser. In both directions UTF-16
 * is little-endian, whatever the host.
 */
#include "platform/registry/RegFileUnicode.h"

#include "platform/kernel/CodePage.h"
#include "platform/registry/RegFile.h"

#include <cstdio>
#include <optional>

namespace platform::registry {

namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<char> Cp1252Of(char32_t character) {
    const unsigned char byte = kernel::UnicodeToCp1252(character);
    // A question mark in the result stands for a character that the code page lacks, unless the
    // character was a question mark itself.
    if (byte == '?' && character != U'?') return std::nullopt;
    return static_cast<char>(byte);
}

// Collects the characters of a decoded file in code page 1252, counting its lines for errors.
class Cp1252Text {
public:
    void Add(char32_t character) {
        const std::optional<char> byte = Cp1252Of(character);
        if (!byte) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            Fail(std::string("the character ") + code + " is not in code page 1252, the registry's");
        }
        text_ += *byte;
        // Counted after the line feed is stored, so a character that fails is reported with the
        // line it stands on.
        if (character == U'\n') ++line_;
    }
    [[noreturn]] void Fail(const std::string& reason) const { throw RegFileError(line_, reason); }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    std::size_t line_ = 1;
};

std::string FromUtf16(std::string_view bytes) {
    Cp1252Text text;
    if (bytes.size() % 2 != 0) text.Fail("a UTF-16 file of an odd number of bytes");
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        // Joins a surrogate pair: D83D DE00 becomes 10000 + F400 + 200 = 1F600. Such characters
        // are outside code page 1252 anyway, but the error then names the whole character. A
        // surrogate without its partner goes to Add as it is and fails there.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                                << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                // Skips the second unit of the pair; the loop itself steps over the first.
                i += 2;
            }
        }
        text.Add(unit);
    }
    return text.Take();
}

std::string FromUtf8(std::string_view bytes) {
    Cp1252Text text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The leading bits give the length of the sequence. A continuation byte in this place, or
        // any other lead, gives 0 and is refused.
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > bytes.size()) text.Fail("bytes that are not UTF-8 text");
        // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 7F >> 3 = 0F, which
        // leaves 2; the two further bytes add six bits each and give 20AC, the euro sign.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) text.Fail("bytes that are not UTF-8 text");
            character = character << 6 | (next & 0x3F);
        }
        text.Add(character);
        i += length;
    }
    return text.Take();
}

}  // namespace

std::string RegFileTextOf(std::string_view bytes) {
    // The byte-order mark is cut off here, as the parser would otherwise find it in front of the
    // header and reject the first line.
    if (bytes.starts_with(kUtf16Bom)) return FromUtf16(bytes.substr(kUtf16Bom.size()));
    if (bytes.starts_with(kUtf8Bom)) return FromUtf8(bytes.substr(kUtf8Bom.size()));
    if (bytes.starts_with(kRegedit5Header)) return FromUtf8(bytes);
    return std::string(bytes);
}

bool Utf16DataToCp1252(std::string_view utf16, std::string& text) {
    if (utf16.size() % 2 != 0) return false;
    // Clears the output before reading, so utf16 must not be a view of text. After a failure text
    // may hold the part converted so far.
    text.clear();
    for (std::size_t i = 0; i < utf16.size(); i += 2) {
        const char32_t unit = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8;
        // Units are converted singly, without joining pairs: either half of a surrogate pair is
        // missing from the code page, so the data is refused in any case.
        const std::optional<char> byte = Cp1252Of(unit);
        if (!byte) return false;
        text += *byte;
    }
    return true;
}

std::string Cp1252DataToUtf16(std::string_view text) {
    std::string utf16;
    for (char c : text) {
        // Characters of the code page lie below 10000, so each takes one unit of two bytes: 80 is
        // 20AC and is written as AC 20.
        const char32_t character = kernel::Cp1252ToUnicode(static_cast<unsigned char>(c));
        utf16 += static_cast<char>(character & 0xFF);
        utf16 += static_cast<char>(character >> 8);
    }
    return utf16;
}

std::string Utf16FileOf(std::string_view cp1252Text) { return std::string(kUtf16Bom) + Cp1252DataToUtf16(cp1252Text); }

}  // namespace platform::registry
