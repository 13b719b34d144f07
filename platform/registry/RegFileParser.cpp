// Reads REGEDIT4 text: a "REGEDIT4" first line, [key] lines, "name"= and @= value lines
// with quoted text, dword: and hex(n): data continued over lines ending in "\"; and the same
// in the Unicode form of version 5, whose string data in hex(1), hex(2) and hex(7) is UTF-16.
#include "platform/registry/RegFile.h"

#include "platform/registry/KeyName.h"
#include "platform/registry/RegFileUnicode.h"

#include <array>
#include <cstring>

namespace platform::registry {

namespace {

constexpr std::string_view kBlanks = " \t";

// One root key with its full name, which files use, and its short name, which RootKeyOfName
// accepts as well.
struct RootName {
    const char* full;
    const char* brief;
    HKEY key;
};

// The names are compared with the result of FoldName, so they must be spelt here the way it
// returns them.
constexpr std::array<RootName, 3> kRoots = {{
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
}};

// Text of blanks alone gives an empty view; without that early return the subtraction would run on
// npos.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lines of the text without their line ends (LF or CR LF).
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // Gives the next line as a view into the text. A last line without LF is still delivered,
    // while a final LF adds no empty line: "a\r\nb" and "a\r\nb\n" both give "a" and "b".
    bool Next(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(position_, end - position_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        position_ = end + 1;
        // After the first call the number is 1, so during parsing it names the line just read,
        // which Fail reports.
        ++number_;
        return true;
    }
    std::size_t Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
};

// Reads the text in one pass. Run picks the lines and hands them to ParseKey and ParseValue, and
// hex data that continues takes its further lines from the same reader.
class Parser {
public:
    explicit Parser(std::string text) : text_(std::move(text)), lines_(text_) {}

    std::vector<RegFileKey> Run() {
        std::string_view line;
        const bool read = lines_.Next(line);
        // The header decides how string data in hex form is decoded later, so it has to be read
        // before any value.
        unicode_ = read && Trim(line) == kRegedit5Header;
        if (!read || (Trim(line) != "REGEDIT4" && !unicode_))
            throw RegFileError(1, "the first line is neither REGEDIT4 nor \"" + std::string(kRegedit5Header) + "\"");
        while (lines_.Next(line)) {
            const std::string_view trimmed = Trim(line);
            // Blank lines and lines starting with a semicolon are passed over, though not inside
            // continued hex data, which ParseHexBytes reads itself.
            if (trimmed.empty() || trimmed[0] == ';') continue;
            if (trimmed[0] == '[')
                ParseKey(trimmed);
            else if (trimmed[0] == '"' || trimmed[0] == '@')
                ParseValue(trimmed);
            else
                Fail("neither a [key] nor a value line");
        }
        // The keys are moved out, so Run serves for one call per parser.
        return std::move(keys_);
    }

private:
    // In wrapped hex data the number is that of the continuation line last read, not that of the
    // line with the value's name.
    [[noreturn]] void Fail(const std::string& reason) const { throw RegFileError(lines_.Number(), reason); }

    void ParseKey(std::string_view line) {
        // A lone "[" fails here too, so the line has at least two characters when size() - 2 is
        // taken below.
        if (line.back() != ']') Fail("a key line must end with \"]\"");
        const std::string_view path = line.substr(1, line.size() - 2);
        const std::string_view rootName = path.substr(0, path.find('\\'));
        const std::optional<HKEY> root = RootKeyOfName(rootName);
        // RootKeyOfName also knows the short names, but a key line must have the full one. The
        // length tells them apart: HKLM has 4 characters, HKEY_LOCAL_MACHINE 18.
        if (!root || rootName.size() != std::strlen(RootKeyName(*root)))
            Fail("unknown root key \"" + std::string(rootName) + "\"");
        RegFileKey key;
        key.root = *root;
        std::string_view rest = path.substr(rootName.size());
        // At the top of each round rest begins with a backslash: "\A\B" gives A and leaves "\B",
        // which gives B. A trailing or doubled backslash therefore shows up as an empty name.
        while (!rest.empty()) {
            rest.remove_prefix(1);
            const std::string_view name = rest.substr(0, rest.find('\\'));
            if (name.empty()) Fail("empty key name in \"" + std::string(path) + "\"");
            if (name.size() > kMaxKeyNameLength)
                Fail("key name longer than " + std::to_string(kMaxKeyNameLength) + " characters");
            key.names.emplace_back(name);
            rest.remove_prefix(name.size());
        }
        if (key.names.size() > kMaxKeyDepth) Fail("key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        keys_.push_back(std::move(key));
    }

    // A quoted text with \\ and \" escapes starting at position; position ends after it.
    std::string QuotedText(std::string_view line, std::size_t& position) const {
        std::string text;
        // Starts by stepping over the opening quote, which the caller has already seen.
        for (++position; position < line.size(); ++position) {
            const char c = line[position];
            if (c == '"') {
                ++position;
                return text;
            }
            if (c == '\\') {
                if (++position >= line.size() || (line[position] != '\\' && line[position] != '"'))
                    Fail("only \\\\ and \\\" may follow a backslash in quoted text");
            }
            text += line[position];
        }
        Fail("quoted text without its closing quote");
    }

    void ParseValue(std::string_view line) {
        if (keys_.empty()) Fail("a value before the first [key] line");
        RegFileValue value;
        // For @ the name stays empty and the equals sign is expected right after it. For a quoted
        // name QuotedText moves the position past the closing quote.
        std::size_t position = 1;
        if (line[0] == '"') {
            position = 0;
            value.name = QuotedText(line, position);
            if (value.name.size() > kMaxValueNameLength)
                Fail("value name longer than " + std::to_string(kMaxValueNameLength) + " characters");
        }
        // No blank may stand on either side of the equals sign: before it this check fails, and
        // after it ParseData finds none of its prefixes.
        if (position >= line.size() || line[position] != '=') Fail("\"=\" expected after the value name");
        ParseData(line.substr(position + 1), value);
        if (value.data.size() > kMaxValueDataSize)
            Fail("value data larger than " + std::to_string(kMaxValueDataSize) + " bytes");
        // The value belongs to the key line read last. A key that occurs twice in the file gives
        // two entries, each with its own values.
        keys_.back().values.push_back(std::move(value));
    }

    // Chooses the form by its prefix, which must be in lower case. The hex forms may read further
    // lines, so the reader can have moved on when this returns.
    void ParseData(std::string_view data, RegFileValue& value) {
        if (!data.empty() && data[0] == '"') {
            std::size_t position = 0;
            value.type = REG_SZ;
            value.data = QuotedText(data, position);
            // Restores the terminating NUL, which the quoted form leaves out.
            value.data += '\0';
            if (!Trim(data.substr(position)).empty()) Fail("text after the closing quote");
            return;
        }
        if (data.starts_with("dword:")) {
            const std::string_view digits = Trim(data.substr(6));
            // Eight digits fill the 32 bits; a ninth would shift the first one out unnoticed.
            if (digits.empty() || digits.size() > 8) Fail("dword: needs 1 to 8 hexadecimal digits");
            std::uint32_t number = 0;
            for (char c : digits) {
                if (HexDigit(c) < 0) Fail("dword: needs 1 to 8 hexadecimal digits");
                number = number << 4 | static_cast<std::uint32_t>(HexDigit(c));
            }
            value.type = REG_DWORD;
            // Stores the number little-endian whatever the host's byte order: dword:00002710 gives
            // 10 27 00 00.
            for (int i = 0; i < 4; ++i) value.data += static_cast<char>(number >> (8 * i) & 0xFF);
            return;
        }
        if (data.starts_with("hex:")) {
            value.type = REG_BINARY;
            ParseHexBytes(data.substr(4), value.data);
            return;
        }
        if (data.starts_with("hex(")) {
            const std::size_t close = data.find("):");
            // Without "):" the digits are empty and the next check fails, so close is a real
            // position when the data after it is taken.
            const std::string_view digits = data.substr(4, close == std::string_view::npos ? 0 : close - 4);
            if (digits.empty() || digits.size() > 8) Fail("hex(n): needs a type of 1 to 8 hexadecimal digits");
            for (char c : digits) {
                if (HexDigit(c) < 0) Fail("hex(n): needs a type of 1 to 8 hexadecimal digits");
                value.type = value.type << 4 | static_cast<DWORD>(HexDigit(c));
            }
            ParseHexBytes(data.substr(close + 2), value.data);
            const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
            // The source is a copy because the conversion clears its output before it reads. In a
            // REGEDIT4 file the bytes are code page 1252 already and stay as they are.
            if (unicode_ && text && !Utf16DataToCp1252(std::string(value.data), value.data))
                Fail("UTF-16 string data of an odd length or with a character outside code page 1252");
            return;
        }
        Fail("value data must be \"text\", dword:, hex: or hex(n):");
    }

    // Comma-separated two-digit bytes; a line ending in "\" continues on the next line.
    void ParseHexBytes(std::string_view list, std::string& bytes) {
        for (;;) {
            // Trimming first lets blanks follow the backslash of a continued line.
            list = Trim(list);
            const bool continued = !list.empty() && list.back() == '\\';
            if (continued) list = Trim(list.substr(0, list.size() - 1));
            // An empty list adds no bytes, so "hex:" alone gives empty data.
            while (!list.empty()) {
                const std::size_t comma = list.find(',');
                const std::string_view item = Trim(list.substr(0, comma));
                // One digit is taken as a byte as well: "a" is read as 0a.
                if (item.empty() || item.size() > 2 || HexDigit(item[0]) < 0 ||
                    (item.size() == 2 && HexDigit(item[1]) < 0))
                    Fail("hex data must be bytes of two hexadecimal digits separated by commas");
                int byte = 0;
                for (char c : item) byte = byte * 16 + HexDigit(c);
                bytes += static_cast<char>(byte);
                // Checked at each byte, so that oversized data stops the parser early instead of
                // being collected to its end.
                if (bytes.size() > kMaxValueDataSize)
                    Fail("value data larger than " + std::to_string(kMaxValueDataSize) + " bytes");
                // The last item has no comma after it; remove_prefix must not run with npos.
                if (comma == std::string_view::npos) break;
                list.remove_prefix(comma + 1);
                // regedit ends a continued line with a comma before its backslash.
                if (Trim(list).empty() && !continued) Fail("hex data ends with a comma");
            }
            if (!continued) return;
            std::string_view next;
            // The next line is taken as hex data whatever it holds: a comment there is an error,
            // and an empty line ends the list.
            if (!lines_.Next(next)) Fail("the file ends inside continued hex data");
            list = next;
        }
    }

    // Must stay declared before lines_, which is initialised with a view of this string.
    std::string text_;
    LineReader lines_;
    bool unicode_ = false;
    std::vector<RegFileKey> keys_;
};

}  // namespace

// Accepts full and short names in folded form. Callers that want just the full name, as ParseKey
// does, have to check that themselves.
std::optional<HKEY> RootKeyOfName(std::string_view name) {
    const std::string folded = FoldName(name);
    for (const RootName& root : kRoots) {
        if (folded == root.full || folded == root.brief) return root.key;
    }
    return std::nullopt;
}

const char* RootKeyName(HKEY root) {
    for (const RootName& entry : kRoots) {
        if (entry.key == root) return entry.full;
    }
    // An unknown root gives an empty text rather than null, so callers can build strings from the
    // result without a check.
    return "";
}

// The bytes are brought into code page 1252 first, so the parser handles one encoding. The
// temporary parser and its text end here; the keys own copies of their names and data.
std::vector<RegFileKey> ParseRegFile(std::string_view bytes) { return Parser(RegFileTextOf(bytes)).Run(); }

}  // namespace platform::registry
