// The share a copy run shows never passes 100%, and shows 100% only at the run's end.
#include "install/CopyShare.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

TEST(CopyShare, NeverAboveNinetyNineWhileTheRunGoesOnAndTheTotalGrows) {
    constexpr std::int64_t kFiveGiB = 5LL << 30;
    const struct {
        std::int64_t done;
        std::int64_t total;
        std::int32_t share;
        std::int64_t totalAfter;
    } cases[] = {
        {0, 100, 0, 100},
        {50, 100, 50, 100},
        {100, 100, 99, 100},                     // all the expected bytes, the run not yet ended
        {kFiveGiB - 1, kFiveGiB, 99, kFiveGiB},  // a 5 GiB file whose size was given exactly
        {30'000, 100, 99, 30'000},               // files larger than their sizes: the total grows
        {150, 0, 99, 150},
    };
    for (const auto& c : cases) {
        std::int64_t total = c.total;
        EXPECT_EQ(CopyShare(c.done, total), c.share) << c.done << " of " << c.total;
        EXPECT_EQ(total, c.totalAfter) << c.done << " of " << c.total;
    }
    std::int64_t total = 100;
    EXPECT_EQ(CopyShare(40, total), 40);
    EXPECT_EQ(CopyShare(200, total), 99);
    EXPECT_EQ(CopyShare(250, total), 99) << "a grown total keeps growing";
    EXPECT_EQ(total, 250);
}

}  // namespace
}  // namespace install::test
