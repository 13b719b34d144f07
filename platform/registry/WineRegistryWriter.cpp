// Writes "WINE REGISTRY Version 2" text the way Wine's server saves its registry: every
// character above 127 as a \x escape (so the file is plain ASCII), text values in str
// form only when they end in their NUL, hex data wrapped after column 76.
#include "platform/registry/WineRegistryFile.h"

#include "platform/registry/Registry.h"

#include <cstdio>

namespace platform::registry {

namespace {

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Wine's escapes; "escape" holds the characters that end the string in its context
// ("[]" in a key path, "\"" in names and data). Text data leaves out its terminating NUL,
// which reading adds back; a name keeps every character. Returns the characters written.
enum class FinalNul { Keep, Drop };
std::size_t AppendEscaped(std::string& out, std::u16string_view text, std::string_view escape,
                          FinalNul finalNul = FinalNul::Keep) {
    static constexpr std::string_view kLetters = ".......abtnvfr.............e....";
    const std::size_t start = out.size();
    char buffer[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool more = i + 1 < text.size();
        if (c > 127) {
            // A following hex digit would be read as part of a short escape.
            const bool pad = more && text[i + 1] < 128 && IsHexDigit(text[i + 1]);
            std::snprintf(buffer, sizeof buffer, pad ? "\\x%04x" : "\\x%x", static_cast<unsigned>(c));
            out += buffer;
        } else if (c < 32) {
            if (c == 0 && !more && finalNul == FinalNul::Drop) continue;
            if (kLetters[c] != '.') {
                out += '\\';
                out += kLetters[c];
            } else {
                const bool pad = more && text[i + 1] >= u'0' && text[i + 1] <= u'7';
                std::snprintf(buffer, sizeof buffer, pad ? "\\%03o" : "\\%o", static_cast<unsigned>(c));
                out += buffer;
            }
        } else {
            if (c == u'\\' || escape.find(static_cast<char>(c)) != std::string_view::npos) out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out.size() - start;
}

std::u16string Utf16(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// Text values that read back as the same bytes: whole UTF-16 units ending in a NUL.
bool IsWholeText(const WineValue& value) {
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return false;
    const std::string& data = value.data;
    return data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 2] == 0 && data.back() == 0;
}

void AppendValue(std::string& out, const WineValue& value) {
    std::size_t column = 0;
    if (value.name.empty()) {
        out += "@=";
        column = 2;
    } else {
        out += '"';
        column = 1 + AppendEscaped(out, value.name, "\"");
        out += "\"=";
        column += 2;
    }
    char buffer[32];
    if (IsWholeText(value)) {
        if (value.type != REG_SZ) {
            std::snprintf(buffer, sizeof buffer, "str(%x):", value.type);
            out += buffer;
        }
        out += '"';
        AppendEscaped(out, Utf16(value.data), "\"", FinalNul::Drop);
        out += "\"\n";
        return;
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value.data[i]);
        std::snprintf(buffer, sizeof buffer, "dword:%08x\n", number);
        out += buffer;
        return;
    }
    if (value.type == REG_BINARY)
        std::snprintf(buffer, sizeof buffer, "hex:");
    else
        std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
    out += buffer;
    column += std::char_traits<char>::length(buffer);
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(value.data[i]));
        out += buffer;
        column += 2;
        if (i + 1 == value.data.size()) break;
        out += ',';
        if (++column > 76) {
            out += "\\\n  ";
            column = 2;
        }
    }
    out += '\n';
}

void AppendKey(std::string& out, const WineKey& key) {
    out += "\n[";
    AppendEscaped(out, key.path, "[]");
    out += "] " + std::to_string(key.modified) + "\n";
    if (key.time) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "#time=%x%08x\n", static_cast<unsigned>(*key.time >> 32),
                      static_cast<unsigned>(*key.time & 0xFFFFFFFFu));
        out += buffer;
    }
    if (key.keyClass) {
        out += "#class=\"";
        AppendEscaped(out, *key.keyClass, "\"");
        out += "\"\n";
    }
    if (key.link) out += "#link\n";
    for (const std::string& option : key.otherOptions) out += option + "\n";
    for (const WineValue& value : key.values) AppendValue(out, value);
}

}  // namespace

std::string WriteWineRegistry(const WineRegistryFile& file) {
    std::string out = "WINE REGISTRY Version 2\n";
    if (!file.relativeTo.empty()) out += ";; All keys relative to " + file.relativeTo + "\n";
    if (!file.arch.empty() || !file.otherOptions.empty()) {
        out += '\n';
        if (!file.arch.empty()) out += "#arch=" + file.arch + "\n";
        for (const std::string& option : file.otherOptions) out += option + "\n";
    }
    for (const WineKey& key : file.keys) AppendKey(out, key);
    return out;
}

}  // namespace platform::registry
