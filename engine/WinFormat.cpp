/*
 * Builds text from a format and a typed argument list, without handing either to the C library.
 * FormatUnlimited scans the format once, collects each field's flags, width and precision, and
 * takes the arguments strictly in order. Digits and Pad then turn a value into its padded form,
 * and FormatText cuts the finished text. A missing argument or one of the wrong type gives a fixed
 * substitute instead of an error.
 */
#include "engine/WinFormat.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct Field {
    bool leftAlign = false;
    bool zeroPad = false;
    bool alternate = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
};

// Remainders come out lowest digit first, hence the reversal: 26 in base 16 gives "a1", then "1a".
// The loop body runs once even for zero, which yields "0".
std::string Digits(std::uint32_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
        text.push_back(digits[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

// Width only widens, it never cuts. The prefix goes before zeros but after spaces: -5 in width 4
// becomes "-005" or "  -5". Left alignment overrides zero padding.
void Pad(std::string& out, std::string body, const Field& field, std::string_view prefix = {}) {
    const std::size_t length = body.size() + prefix.size();
    if (length >= field.width) {
        out.append(prefix);
        out.append(body);
    } else if (field.leftAlign) {
        out.append(prefix);
        out.append(body);
        out.append(field.width - length, ' ');
    } else if (field.zeroPad) {
        out.append(prefix);
        out.append(field.width - length, '0');
        out.append(body);
    } else {
        out.append(field.width - length, ' ');
        out.append(prefix);
        out.append(body);
    }
}

}  // namespace

std::string FormatUnlimited(std::string_view format, FormatArgs args) {
    std::vector<FormatArg> list(args);
    std::size_t next = 0;
    // An argument of the wrong type is still used up, so the fields after it keep their own
    // arguments.
    auto nextInt = [&]() -> std::int32_t {
        if (next >= list.size()) return 0;
        const FormatArg& arg = list[next++];
        if (const auto* v = std::get_if<std::int32_t>(&arg.value)) return *v;
        return 0;
    };
    auto nextText = [&]() -> std::string_view {
        if (next >= list.size()) return "(null)";
        const FormatArg& arg = list[next++];
        if (const auto* v = std::get_if<std::string_view>(&arg.value)) return *v;
        return "(null)";
    };

    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        // Points at the percent sign, so that a field that proves invalid can be copied as
        // written.
        const std::size_t fieldStart = i - 1;
        Field field;
        for (; i < format.size(); ++i) {
            if (format[i] == '-')
                field.leftAlign = true;
            else if (format[i] == '0')
                field.zeroPad = true;
            else if (format[i] == '#')
                field.alternate = true;
            else
                break;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // Capping at every digit keeps the product from overflowing and bounds the padding:
            // "%5000d" pads to 1024.
            field.width = std::min<std::size_t>(field.width * 10 + static_cast<std::size_t>(format[i++] - '0'), 1024);
        }
        if (i < format.size() && format[i] == '.') {
            // A point without digits means precision 0, so "%.s" prints no text.
            field.hasPrecision = true;
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                field.precision =
                    std::min<std::size_t>(field.precision * 10 + static_cast<std::size_t>(format[i++] - '0'), 1024);
            }
        }
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
        // The format ended inside a field: "100%" keeps its last sign.
        if (i >= format.size()) {
            out.append(format.substr(fieldStart));
            break;
        }
        const char type = format[i++];
        switch (type) {
        case 's': {
            std::string_view text = nextText();
            // Cut before padding: "%5.2s" with "abc" gives three spaces and "ab".
            if (field.hasPrecision) text = text.substr(0, field.precision);
            Pad(out, std::string(text), field);
            break;
        }
        case 'c': Pad(out, std::string(1, static_cast<char>(nextInt())), field); break;
        case 'd':
        case 'i': {
            const std::int32_t value = nextInt();
            // Negating in unsigned arithmetic also covers the smallest integer, whose magnitude
            // 2147483648 does not fit in an int32.
            const std::uint32_t magnitude =
                value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
            Pad(out, Digits(magnitude, 10, false), field, value < 0 ? "-" : "");
            break;
        }
        case 'u': Pad(out, Digits(static_cast<std::uint32_t>(nextInt()), 10, false), field); break;
        case 'x':
        case 'X': {
            const auto value = static_cast<std::uint32_t>(nextInt());
            const bool upper = type == 'X';
            // Zero gets no prefix even with the "#" flag.
            Pad(out, Digits(value, 16, upper), field, field.alternate && value != 0 ? (upper ? "0X" : "0x") : "");
            break;
        }
        case '%': out.push_back('%'); break;
        default:
            // Not a field: texts such as "Unmatched '%' variable delimiters" show as written.
            out.append(format.substr(fieldStart, i - fieldStart));
            break;
        }
    }
    return out;
}

std::string FormatText(std::string_view format, FormatArgs args) {
    std::string text = FormatUnlimited(format, args);
    if (text.size() > kMaxFormattedText) text.resize(kMaxFormattedText);
    return text;
}

}  // namespace engine
