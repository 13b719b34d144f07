/*
 * Copies a text byte by byte, replacing control bytes and the caller's chosen characters with a
 * visible four-character form, so a newline comes out as \x0a.
 */
#include "tools/cli/Printable.h"

#include <cstdio>

namespace tools::cli {

std::string Printable(std::string_view text, std::string_view alsoEscaped) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as less than 32; unsigned, they
        // pass through and UTF-8 names stay readable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || alsoEscaped.find(c) != std::string_view::npos) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace tools::cli
