/*
 * Formats seconds since 1970 as UTC text; both public functions pass a strftime pattern to one
 * helper.
 */
#include "platform/journal/UtcTime.h"

#include <ctime>

namespace platform::journal {

namespace {

std::string Formatted(std::int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    // The longer form takes 23 characters with a four-digit year, plus the terminator.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &parts);
    return buffer;
}

}  // namespace

std::string UtcTimeText(std::int64_t seconds) { return Formatted(seconds, "%Y-%m-%d %H:%M:%S UTC"); }

std::string UtcIsoTime(std::int64_t seconds) { return Formatted(seconds, "%Y-%m-%dT%H:%M:%SZ"); }

}  // namespace platform::journal
