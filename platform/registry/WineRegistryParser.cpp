// Reads "WINE REGISTRY Version 2" text. Every read is checked against the end of its line,
// and names and data are held to the registry store's limits, so a damaged file ends with
// the number of its first bad line instead of reading past it.
#include "platform/registry/WineRegistryFile.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <charconv>

namespace platform::registry {

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";
constexpr std::string_view kRelativeTo = ";; All keys relative to ";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Leaves a "\r" in place, unlike TrimRight, so a line has to go through TrimRight before code
// treats what is left after TrimLeft as empty.
std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// Dropping "\r" along with the blanks makes files with CRLF line ends read the same as those with
// LF.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Characters from 0x10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t character) {
    if (character < 0x10000) {
        out += static_cast<char16_t>(character);
        return;
    }
    character -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (character >> 10));
    out += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
}

// A single pass over the text with one cursor. Parse picks a handler by the first character of
// each line, and the handlers consume a string_view of that line from the left, failing by
// exception. Option and Value attach to the last key in file_, so the order of lines decides what
// belongs to what. HexData is the one handler that pulls further lines itself.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Good for one call per Parser, since the result is moved out of file_ and the cursor is not
    // reset.
    WineRegistryFile Parse() {
        if (TrimRight(NextLine()) != kSignature) Fail("not a Wine registry file (no \"WINE REGISTRY Version 2\")");
        while (!AtEnd()) {
            std::string_view line = TrimLeft(TrimRight(NextLine()));
            if (line.empty()) continue;
            switch (line.front()) {
            case ';':
                // The root's name counts only ahead of the first key; any other comment line is
                // dropped and does not reach the result.
                if (line.starts_with(kRelativeTo) && file_.keys.empty())
                    file_.relativeTo = std::string(line.substr(kRelativeTo.size()));
                break;
            case '#': Option(line); break;
            case '[': Key(line); break;
            case '@':
            case '"': Value(line); break;
            default: Fail("not a key, a value, an option or a comment");
            }
        }
        return std::move(file_);
    }

private:
    // Reports the line read last, so an error in continued hex data names the continuation line
    // and not the one where the value began.
    [[noreturn]] void Fail(const std::string& reason) const { throw WineRegistryError(lineNumber_, reason); }

    bool AtEnd() const { return position_ >= text_.size(); }

    // After a last line without "\n" the cursor stands one past the size. Another call would then
    // make substr throw std::out_of_range, so callers test AtEnd first. The first call in Parse
    // needs no test: an empty text gives an empty line, which fails as a signature.
    std::string_view NextLine() {
        const std::size_t end = std::min(text_.find('\n', position_), text_.size());
        const std::string_view line = text_.substr(position_, end - position_);
        position_ = end + 1;
        ++lineNumber_;
        return line;
    }

    void Option(std::string_view line) {
        // Options ahead of the first key describe the file, later ones the key above them. Those
        // not known here are kept as whole lines and not refused.
        if (file_.keys.empty()) {
            if (line.starts_with("#arch="))
                file_.arch = std::string(line.substr(6));
            else
                file_.otherOptions.emplace_back(line);
            return;
        }
        WineKey& key = file_.keys.back();
        if (line.starts_with("#time=")) {
            key.time = Hex64(line.substr(6));
        } else if (line.starts_with("#class=\"")) {
            std::string_view rest = line.substr(8);
            // The limit counts UTF-16 units, two bytes each, hence half of the byte limit.
            key.keyClass = String(rest, '"', kMaxValueDataSize / 2, "a class longer than 1 MiB");
            if (!TrimLeft(rest).empty()) Fail("text after the class");
        } else if (line == "#link") {
            key.link = true;
        } else {
            key.otherOptions.emplace_back(line);
        }
    }

    std::uint64_t Hex64(std::string_view digits) {
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
        // The whole rest of the line must be digits: from_chars reports an error for no digits or
        // more than 64 bits, and the end test refuses anything left over.
        if (error != std::errc() || end != digits.data() + digits.size()) Fail("a bad time");
        return number;
    }

    void Key(std::string_view line) {
        std::string_view rest = line.substr(1);
        WineKey key;
        // The limit allows each name a separator, one more than a path has, so it stops runaway
        // text early without refusing a path that CheckPath would accept.
        key.path = String(rest, ']', (kMaxKeyNameLength + 1) * kMaxKeyDepth, "a key path longer than 512 names");
        // Checked after decoding, when the doubled backslashes of the file have become single
        // separators.
        CheckPath(key.path);
        rest = TrimLeft(rest);
        if (!rest.empty()) {
            // The time is decimal and optional; without it key.modified keeps its default.
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), key.modified);
            if (error != std::errc() || !TrimLeft(rest.substr(end - rest.data())).empty())
                Fail("text after the key that is not its time");
        }
        // A path listed twice gives two entries here; they are not joined.
        file_.keys.push_back(std::move(key));
    }

    void CheckPath(std::u16string_view path) {
        std::size_t depth = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = std::min(path.find(u'\\', start), path.size());
            // Catches an empty path, a leading or doubled separator and a trailing one: for "A\"
            // the second round starts at the path's size, and end equals start.
            if (end == start) Fail("an empty name in a key path");
            if (end - start > kMaxKeyNameLength) Fail("a key name longer than 255 characters");
            if (++depth > kMaxKeyDepth) Fail("a key nested deeper than 512 levels");
            if (end == path.size()) return;
            start = end + 1;
        }
    }

    void Value(std::string_view line) {
        if (file_.keys.empty()) Fail("a value before the first key");
        WineValue value;
        std::string_view rest = line;
        // "@" leaves the name empty, the same result as a name written as "".
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            rest.remove_prefix(1);
            value.name = String(rest, '"', kMaxValueNameLength, "a value name longer than 16383 characters");
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=') Fail("no \"=\" after the value's name");
        rest = TrimLeft(rest.substr(1));
        Data(rest, value);
        if (value.data.size() > kMaxValueDataSize) Fail("a value larger than 1 MiB");
        file_.keys.back().values.push_back(std::move(value));
    }

    // The prefix decides both the type and the decoder. The quote is removed before TextData is
    // called, because String expects to start inside the text.
    void Data(std::string_view rest, WineValue& value) {
        if (rest.starts_with("\"")) {
            value.type = REG_SZ;
            rest.remove_prefix(1);
            return TextData(rest, value);
        }
        if (rest.starts_with("str:\"")) {
            value.type = REG_SZ;
            rest.remove_prefix(5);
            return TextData(rest, value);
        }
        if (rest.starts_with("str(")) {
            rest.remove_prefix(4);
            value.type = TypeNumber(rest);
            if (!rest.starts_with("\"")) Fail("no text after str(...):");
            rest.remove_prefix(1);
            return TextData(rest, value);
        }
        if (rest.starts_with("dword:")) {
            value.type = REG_DWORD;
            const std::string_view digits = rest.substr(6);
            std::uint32_t number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
            // More than 32 bits is an error from from_chars, and only blanks may follow the
            // digits.
            if (error != std::errc() || end == digits.data() || !TrimLeft(digits.substr(end - digits.data())).empty())
                Fail("a bad dword");
            // Low byte first whatever the host's byte order: dword:00000102 is stored as 02 01 00
            // 00.
            for (int i = 0; i < 4; ++i) value.data += static_cast<char>(number >> (8 * i) & 0xFF);
            return;
        }
        if (rest.starts_with("hex:")) {
            value.type = REG_BINARY;
            return HexData(rest.substr(4), value);
        }
        if (rest.starts_with("hex(")) {
            rest.remove_prefix(4);
            value.type = TypeNumber(rest);
            return HexData(rest, value);
        }
        Fail("a value of an unknown form");
    }

    // The "N):" of "str(N):" and "hex(N):", N in hexadecimal.
    std::uint32_t TypeNumber(std::string_view& rest) {
        std::uint32_t type = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), type, 16);
        rest.remove_prefix(end - rest.data());
        if (error != std::errc() || !rest.starts_with("):")) Fail("a bad value type");
        // rest is the caller's view and now starts at the data: "hex(b):01" returns 11 and leaves
        // "01".
        rest.remove_prefix(2);
        return type;
    }

    void TextData(std::string_view rest, WineValue& value) {
        // One unit less than the limit: the terminating NUL comes on top.
        std::u16string text = String(rest, '"', kMaxValueDataSize / 2 - 1, "a value larger than 1 MiB");
        if (!TrimLeft(rest).empty()) Fail("text after the value");
        // Even an empty text therefore holds two bytes. NULs written as \0 inside the text stay,
        // and this one follows them.
        text += u'\0';
        for (char16_t unit : text) {
            value.data += static_cast<char>(unit & 0xFF);
            value.data += static_cast<char>(unit >> 8);
        }
    }

    // Bytes "xx,xx,...", continued on the next line after a "\" at the end of a line.
    void HexData(std::string_view rest, WineValue& value) {
        for (;;) {
            rest = TrimLeft(rest);
            if (rest.empty()) return;
            if (rest.front() == '\\') {
                // Only blanks may follow the "\", and another line has to exist; NextLine must not
                // be called at the end of the text.
                if (!TrimLeft(rest.substr(1)).empty() || AtEnd()) Fail("a bad continuation of hex data");
                // Taking the line here moves the shared cursor, so Parse does not see it as a line
                // of its own.
                rest = TrimRight(NextLine());
                continue;
            }
            const int high = HexDigit(rest.front());
            if (high < 0) Fail("a bad byte in hex data");
            rest.remove_prefix(1);
            int byte = high;
            // A single digit is a byte too: "1,a2" gives 01 A2.
            if (!rest.empty() && HexDigit(rest.front()) >= 0) {
                byte = high * 16 + HexDigit(rest.front());
                rest.remove_prefix(1);
            }
            // Tested before each byte, so data spread over many continuation lines cannot grow
            // past the limit.
            if (value.data.size() >= kMaxValueDataSize) Fail("a value larger than 1 MiB");
            value.data += static_cast<char>(byte);
            rest = TrimLeft(rest);
            if (rest.empty()) return;
            // A comma may end the data, since the loop returns on an empty rest. A "\" directly
            // after a byte is left for the top of the loop.
            if (rest.front() == ',') {
                rest.remove_prefix(1);
            } else if (rest.front() != '\\') {
                Fail("a bad separator in hex data");
            }
        }
    }

    // A string up to the unescaped terminator, with Wine's escapes: \a \b \e \f \n \r \t \v,
    // \x and up to four hex digits, up to three octal digits, and "\" before any other
    // character for itself. Other bytes are UTF-8. rest is left after the terminator. A string
    // longer than limit units fails with tooLong as soon as it is, not once it is decoded.
    std::u16string String(std::string_view& rest, char terminator, std::size_t limit, const char* tooLong) {
        std::u16string out;
        std::size_t i = 0;
        for (;;) {
            // Comes before the test for the terminator, so that a text one unit too long fails
            // even when it ends right there; exactly limit units pass.
            if (out.size() > limit) Fail(tooLong);
            if (i >= rest.size()) Fail("a text without its closing " + std::string(1, terminator));
            const unsigned char c = static_cast<unsigned char>(rest[i]);
            if (c == static_cast<unsigned char>(terminator)) break;
            if (c == '\\') {
                i = Escape(rest, i + 1, out);
            } else if (c < 0x80) {
                out += static_cast<char16_t>(c);
                ++i;
            } else {
                i = Utf8(rest, i, out);
            }
        }
        rest.remove_prefix(i + 1);
        return out;
    }

    // i is the index after the "\"; the return value is the index of the next character to decode.
    std::size_t Escape(std::string_view text, std::size_t i, std::u16string& out) {
        if (i >= text.size()) Fail("a \"\\\" at the end of a line");
        const char c = text[i];
        static constexpr std::string_view kLetters = "abefnrtv";
        // Matched to kLetters by position, so both must change together: "e" is at index 2 and
        // gives 27.
        static constexpr char16_t kControls[] = {7, 8, 27, 12, 10, 13, 9, 11};
        if (const std::size_t letter = kLetters.find(c); letter != std::string_view::npos) {
            out += kControls[letter];
            return i + 1;
        }
        // Without a hex digit after it, "\x" falls through to a plain "x". Digits are taken
        // greedily: "\x41g" is "A" and "g", but "\x41bc" is the one unit 0x41BC. Units are not
        // checked for pairing, so a lone surrogate can be written this way.
        if (c == 'x' && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
            unsigned unit = 0;
            std::size_t j = i + 1;
            for (; j < text.size() && j < i + 5 && HexDigit(text[j]) >= 0; ++j) unit = unit * 16 + HexDigit(text[j]);
            out += static_cast<char16_t>(unit);
            return j;
        }
        if (c >= '0' && c <= '7') {
            unsigned unit = 0;
            std::size_t j = i;
            // "\101" gives 65; three digits reach at most 511, which fits one unit.
            for (; j < text.size() && j < i + 3 && text[j] >= '0' && text[j] <= '7'; ++j)
                unit = unit * 8 + (text[j] - '0');
            out += static_cast<char16_t>(unit);
            return j;
        }
        // The whole sequence has to be decoded here, or its first byte would be taken for a
        // character.
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8(text, i, out);
        out += static_cast<char16_t>(c);
        return i + 1;
    }

    std::size_t Utf8(std::string_view text, std::size_t i, std::u16string& out) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t character = 0;
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0x80 to 0xBF cannot begin
        // a character, so both fall to the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            character = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            character = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            character = lead & 0x07;
        } else {
            Fail("a byte that is not UTF-8");
        }
        if (i + length > text.size()) Fail("a byte that is not UTF-8");
        for (std::size_t j = 1; j < length; ++j) {
            const unsigned char next = static_cast<unsigned char>(text[i + j]);
            if ((next & 0xC0) != 0x80) Fail("a byte that is not UTF-8");
            character = character << 6 | (next & 0x3F);
        }
        // Indexed by length, this refuses characters written with more bytes than they need: E0 80
        // 80 decodes to 0, below 0x800. E2 82 AC gives 0x20AC and passes.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (character < smallest[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
            Fail("a byte that is not UTF-8");
        AppendUtf16(out, character);
        return i + length;
    }

    // Not owned: the caller's text must outlive the parser.
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t lineNumber_ = 0;
    WineRegistryFile file_;
};

}  // namespace

// Throws WineRegistryError at the first bad line, so a caller does not get a partly read file.
WineRegistryFile ParseWineRegistry(std::string_view text) { return Parser(text).Parse(); }

}  // namespace platform::registry
