/*
 * Checks two kinds of case mapping on single bytes: one covers accented letters of code page 1252,
 * the other only ASCII.
 */
#include "engine/CharCase.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CharCaseTest, AnsiCaseCoversLatinLettersOnly) {
    // 0xFF pairs with 0x9F, not with the byte 0x20 below it, and the signs 0xF7 and 0xD7 must stay
    // unchanged although they lie among letters.
    EXPECT_EQ(CharUpper("abc\xE9\xFF\xF7"), "ABC\xC9\x9F\xF7");
    EXPECT_EQ(CharLower("ABC\xC9\x9F\xD7"), "abc\xE9\xFF\xD7");
}

TEST(CharCaseTest, AsciiCaseChangesOnlyAToZ) {
    // The literals are split because B and C are hex digits and would otherwise extend the escape.
    EXPECT_EQ(AsciiLower("\xC4" "BC"), "\xC4" "bc");
    EXPECT_EQ(AsciiUpper("\xE4" "bc"), "\xE4" "BC");
}

}  // namespace
}  // namespace engine
