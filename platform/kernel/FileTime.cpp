// FILETIME arithmetic in UTC, and the DOS date and time fields of FAT directory entries.
#include "platform/kernel/FileTime.h"

namespace platform::kernel {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // The year is taken to start in March, so January and February count as months of the year
    // before and a leap day falls on the last day of the year.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 here, and (153 * m + 2) / 5 gives the days before month m: 0 for March, 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years of 146097 days, and 719468 is the distance from 0000-03-01 to
    // 1970-01-01. For 1980-01-01 the era is 4, the year of the era 379 and the day of the year
    // 306, which gives 584388 + 138732 - 719468 = 3652.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460, the last of a leap year, gives
    // 1459 / 365 = 3; undivided by this correction it would land in year 4.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted in the year before, so they move the civil year on by one.
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    // The month indexes this table unchecked, so callers must pass 1 to 12.
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

FileTime FileTimeFromUnix(std::time_t seconds, long nanoseconds) {
    std::int64_t since1601 = static_cast<std::int64_t>(seconds) + kEpochDifference;
    // The tick count is unsigned, so a moment before 1601 becomes zero ticks instead of wrapping
    // to a huge value.
    if (since1601 < 0) return FileTime{};
    return FileTime{static_cast<std::uint64_t>(since1601) * kTicksPerSecond +
                    static_cast<std::uint64_t>(nanoseconds / 100)};
}

std::time_t UnixFromFileTime(FileTime time) {
    // The fraction of a second is dropped. The division happens before the epoch shift, on an
    // unsigned count, so times before 1970 also round to the earlier second.
    return static_cast<std::time_t>(static_cast<std::int64_t>(time.ticks / kTicksPerSecond) - kEpochDifference);
}

bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out) {
    const unsigned day = dosDate & 0x1F;
    const unsigned month = (dosDate >> 5) & 0x0F;
    const std::int64_t year = 1980 + (dosDate >> 9);
    // The field counts steps of two seconds, so 29 means 58; the values 30 and 31 give 60 and 62
    // and are refused below.
    const unsigned seconds = (dosTime & 0x1F) * 2;
    const unsigned minutes = (dosTime >> 5) & 0x3F;
    const unsigned hours = dosTime >> 11;
    // The month is tested first because DaysInMonth uses it as an index. On failure out keeps its
    // old value.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hours > 23 || minutes > 59 ||
        seconds > 59)
        return false;
    const std::int64_t unixSeconds = DaysFromCivil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
    out = FileTimeFromUnix(static_cast<std::time_t>(unixSeconds));
    return true;
}

bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    const std::int64_t unixSeconds = static_cast<std::int64_t>(time.ticks / kTicksPerSecond) - kEpochDifference;
    std::int64_t days = unixSeconds / 86400;
    std::int64_t secondsOfDay = unixSeconds % 86400;
    // Division truncates toward zero: second -1 gives day 0 and remainder -1, which this turns
    // into day -1 and second 86399.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    // The year field has seven bits, so 1980 + 127 = 2107 is the last year it can hold. Both
    // outputs stay untouched on failure.
    if (year < 1980 || year > 2107) return false;
    dosDate = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    // An odd second is lost: 13:45:31 stores 15 in the low field and reads back as 13:45:30.
    dosTime = static_cast<std::uint16_t>(((secondsOfDay / 3600) << 11) | (((secondsOfDay / 60) % 60) << 5) |
                                         ((secondsOfDay % 60) / 2));
    return true;
}

}  // namespace platform::kernel
