/*
 * Checks how numbers are read from text with the C prefixes (0x for hex, 0 for octal), by
 * StrToLong, which also tells how many characters it used, and by ParseNumberText.
 */
#include "engine/NumberText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct StrToLongCase {
    const char* text;
    std::int32_t value;
    std::size_t consumed;
};

class StrToLongTest : public ::testing::TestWithParam<StrToLongCase> {};

TEST_P(StrToLongTest, ReadsLikeTheRuntime) {
    const NumberText result = StrToLong(GetParam().text);
    EXPECT_EQ(result.value, GetParam().value);
    EXPECT_EQ(result.consumed, GetParam().consumed);
}

// "08" stops at the 8, which is no octal digit: value 0, one character used. "0x" without digits
// uses just its 0, and values out of range are clamped.
INSTANTIATE_TEST_SUITE_P(Texts, StrToLongTest,
                         ::testing::Values(StrToLongCase{"0x10", 16, 4}, StrToLongCase{"010", 8, 3},
                                           StrToLongCase{"-3", -3, 2}, StrToLongCase{"", 0, 0},
                                           StrToLongCase{"12ab", 12, 2}, StrToLongCase{"08", 0, 1},
                                           StrToLongCase{" 7", 7, 2}, StrToLongCase{"0xFFFFFFFF", 2147483647, 10},
                                           StrToLongCase{"-2147483649", -2147483647 - 1, 11},
                                           StrToLongCase{"abc", 0, 0}, StrToLongCase{"0x", 0, 1}));

// 0x1FFFFFFFF keeps its low 32 bits, hence -1; without the leading zero 4294967295 is clamped to
// the signed maximum.
TEST(ParseNumberTextTest, LeadingZeroKeepsTheUnsignedBits) {
    EXPECT_EQ(ParseNumberText("0xFFFFFFFF").value, -1);
    EXPECT_EQ(ParseNumberText("0x1FFFFFFFF").value, -1);
    EXPECT_EQ(ParseNumberText("4294967295").value, 2147483647);
}

}  // namespace
}  // namespace engine
