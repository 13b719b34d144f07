// Code page 1252 against Unicode: the bytes that differ from Latin-1, and the round trip.
#include "platform/kernel/CodePage.h"

#include <gtest/gtest.h>

namespace platform::kernel::test {
namespace {

TEST(CodePageTest, KnownCharacters) {
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},       {0x80, U'\u20AC'}, {0x85, U'\u2026'}, {0x93, U'\u201C'}, {0x9F, U'\u0178'},
        {0x81, U'\u0081'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const auto& [byte, character] : cases) {
        EXPECT_EQ(Cp1252ToUnicode(byte), character) << int(byte);
        EXPECT_EQ(UnicodeToCp1252(character), byte) << int(byte);
    }
    EXPECT_EQ(UnicodeToCp1252(U'\u03A9'), '?');
    EXPECT_EQ(UnicodeToCp1252(U'\u0080'), '?');  // 0x80 is the euro sign, not this control
}

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(bytes)), bytes);
}

}  // namespace
}  // namespace platform::kernel::test
