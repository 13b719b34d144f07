/*
 * Converts text to 32-bit integers in two steps: ReadMagnitude collects sign, base and digits into
 * an unsigned value, and the public functions fit that value into the signed result. They differ
 * in how they treat leading white space and large values.
 */
#include "engine/NumberText.h"

#include <limits>

namespace engine {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any base used here, so other characters end the number through the same test as
    // a digit too big for its base.
    return 99;
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Magnitude {
    std::uint64_t value = 0;
    bool overflow = false;
    bool negative = false;
    std::size_t end = 0;
    bool digits = false;
};

// Reads sign, base prefix and digits from position start; the magnitude is kept
// exact up to 2^32 and flagged beyond.
Magnitude ReadMagnitude(std::string_view text, std::size_t start) {
    Magnitude m;
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '0') {
        // A hexadecimal digit must follow the prefix. "0x" alone is read as octal "0" with the x
        // left over.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            // The zero is not skipped, so "0" counts as a digit by itself; "08" gives 0 and stops
            // at the 8.
            base = 8;
        }
    }
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base) break;
        m.digits = true;
        m.value = m.value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (m.value > 0xFFFFFFFFull) {
            m.overflow = true;
            // Holding the value at 2^32 keeps the next multiplication within 64 bits however many
            // digits follow, while they are still consumed.
            m.value = 0x100000000ull;
        }
    }
    m.end = i;
    return m;
}

std::int32_t SaturateSigned(const Magnitude& m) {
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
    if (m.negative) {
        // The negative side reaches one further: 2147483648 is allowed with a minus sign and
        // saturates without one.
        if (m.overflow || m.value > kMaxPositive + 1) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(m.value));
    }
    if (m.overflow || m.value > kMaxPositive) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(m.value);
}

}  // namespace

NumberText ParseNumberText(std::string_view text) {
    const Magnitude m = ReadMagnitude(text, 0);
    NumberText result;
    result.digits = m.digits;
    result.consumed = m.digits ? m.end : 0;
    // The test is on the very first character, so "0xFFFFFFFF" becomes -1, while "+0xFFFFFFFF"
    // takes the signed way and saturates at 2147483647.
    if (!text.empty() && text[0] == '0') {
        const std::uint32_t bits = m.overflow ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m.value);
        result.value = static_cast<std::int32_t>(bits);
    } else {
        result.value = SaturateSigned(m);
    }
    return result;
}

NumberText StrToLong(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start])) ++start;
    const Magnitude m = ReadMagnitude(text, start);
    NumberText result;
    result.digits = m.digits;
    // The end is counted from the start of the text, which is how skipped white space gets
    // included.
    result.consumed = m.digits ? m.end : 0;
    result.value = m.digits ? SaturateSigned(m) : 0;
    return result;
}

}  // namespace engine
