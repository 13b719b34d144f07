// FILETIME conversions: known answers for DOS dates and the Unix epoch.
#include "platform/kernel/FileTime.h"

#include <gtest/gtest.h>

namespace platform::kernel {
namespace {

// Checks the conversions between FILETIME ticks, Unix seconds and packed DOS date and time words.
// Known values are converted in both directions, which catches an error that a round trip alone
// would cancel out. The rest covers the limits: fields out of range, the two-second step of DOS
// times and dates before 1980.
TEST(FileTimeTest, UnixEpochIs1970) {
    EXPECT_EQ(FileTimeFromUnix(0).ticks, 116444736000000000ull);
    // A tick is 100 ns, so one second adds 10000000 ticks and the 500 ns of the second argument
    // add 5.
    EXPECT_EQ(FileTimeFromUnix(1, 500).ticks, 116444736010000005ull);
    EXPECT_EQ(UnixFromFileTime(FileTime{116444736000000000ull}), 0);
    EXPECT_EQ(UnixFromFileTime(FileTimeFromUnix(951831930)), 951831930);
}

TEST(FileTimeTest, DosDateTimeKnownAnswers) {
    const struct {
        std::uint16_t date;
        std::uint16_t time;
        std::uint64_t ticks;
    } cases[] = {
        {0x0021, 0x0000, 119600064000000000ull},  // 1980-01-01 00:00:00
        {0x285D, 0x6DAF, 125963055300000000ull},  // 2000-02-29 13:45:30
        {0xFF9F, 0xBF7D, 159992927980000000ull},  // 2107-12-31 23:59:58
    };
    // 0x285D splits into year 20 after 1980, month 2 and day 29. 0x6DAF splits into hour 13,
    // minute 45 and 15 steps of two seconds, which makes 13:45:30.
    for (const auto& c : cases) {
        FileTime time;
        ASSERT_TRUE(DosDateTimeToFileTime(c.date, c.time, time)) << std::hex << c.date << " " << c.time;
        EXPECT_EQ(time.ticks, c.ticks);
        std::uint16_t date = 0;
        std::uint16_t dosTime = 0;
        ASSERT_TRUE(FileTimeToDosDateTime(time, date, dosTime));
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(dosTime, c.time);
    }
}

TEST(FileTimeTest, DosDateTimeRejectsFieldsOutOfRange) {
    FileTime time;
    EXPECT_FALSE(DosDateTimeToFileTime(0x0020, 0, time));                     // day 0
    EXPECT_FALSE(DosDateTimeToFileTime((13 << 5) | 1, 0, time));              // month 13
    // Year 21 means 2001, which is no leap year, so the check has to know the length of the month.
    EXPECT_FALSE(DosDateTimeToFileTime((21 << 9) | (2 << 5) | 29, 0, time));  // 2001-02-29
    EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 24 << 11, time));              // hour 24
    EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 60 << 5, time));               // minute 60
    // The field counts in twos: 30 stands for second 60, although five bits can hold it.
    EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 30, time));                    // second 60
}

TEST(FileTimeTest, DosTimeHasTwoSecondResolution) {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(FileTimeFromUnix(951831931), date, time));
    EXPECT_EQ(time, 0x6DAF);                                               // 13:45:31 is written as 13:45:30
    // DOS years count from 1980, so 1970 cannot be expressed.
    EXPECT_FALSE(FileTimeToDosDateTime(FileTimeFromUnix(0), date, time));  // before 1980
}

}  // namespace
}  // namespace platform::kernel
