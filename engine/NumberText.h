// Integer conversion with the standard library's base-0 rules ("0x" hexadecimal,
// a leading "0" octal, otherwise decimal), as scripts and their variables use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

struct NumberText {
    std::int32_t value = 0;
    // Characters used, leading white space included; 0 when no digits were found.
    std::size_t consumed = 0;
    bool digits = false;
};

// The conversion of a word token: a text that starts with "0" is read as an unsigned
// 32-bit value and kept as the same bits; any other as a signed value that saturates.
NumberText ParseNumberText(std::string_view text);
// strtol(text, &end, 0) on 32-bit longs: leading white space, sign, saturation.
NumberText StrToLong(std::string_view text);

}  // namespace engine
