// Times of the journal (seconds since 1970) as the reports write them.
#pragma once

#include <cstdint>
#include <string>

namespace platform::journal {

// "2026-12-16 06:10:47 UTC", for people.
std::string UtcTimeText(std::int64_t seconds);
// "2026-12-16T06:10:47Z", for tools.
std::string UtcIsoTime(std::int64_t seconds);

}  // namespace platform::journal
