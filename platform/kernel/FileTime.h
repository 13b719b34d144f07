// FILETIME values (100-nanosecond intervals since 1601) and their DOS date and time form.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform::kernel {

struct FileTime {
    std::uint64_t ticks = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

// The machine keeps its clock in UTC, so no time-zone shift is applied anywhere.
FileTime FileTimeFromUnix(std::time_t seconds, long nanoseconds = 0);
std::time_t UnixFromFileTime(FileTime time);
// DosDateTimeToFileTime; false when the date or time fields are out of range.
bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, FileTime& out);
bool FileTimeToDosDateTime(FileTime time, std::uint16_t& dosDate, std::uint16_t& dosTime);

}  // namespace platform::kernel
