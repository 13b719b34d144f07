// Text formatting with the conventions of the Windows wvsprintfA: %s, %c, %d, %i, %u,
// %x, %X with flags "-", "0", "#", a width, a precision and the "l" size prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

struct FormatArg {
    FormatArg(std::int32_t v) : value(v) {}
    FormatArg(std::uint32_t v) : value(static_cast<std::int32_t>(v)) {}
    FormatArg(long v) : value(static_cast<std::int32_t>(v)) {}
    FormatArg(char v) : value(static_cast<std::int32_t>(static_cast<unsigned char>(v))) {}
    FormatArg(std::string_view v) : value(v) {}
    FormatArg(const std::string& v) : value(std::string_view(v)) {}
    FormatArg(const char* v) : value(std::string_view(v)) {}

    std::variant<std::int32_t, std::string_view> value;
};

using FormatArgs = std::initializer_list<FormatArg>;

// Message boxes, the debugger and dialog controls take at most this many characters.
inline constexpr std::size_t kMaxFormattedText = 255;

// Formats without a length limit (the log file's formatted output).
std::string FormatUnlimited(std::string_view format, FormatArgs args);
// FormatText: the same, cut at kMaxFormattedText characters.
std::string FormatText(std::string_view format, FormatArgs args);

}  // namespace engine
