// Case in Windows text: code page 1252's letters, the A-to-Z forms, the case-blind compare.
#include "platform/kernel/CharCase.h"

#include <gtest/gtest.h>

namespace platform::kernel::test {
namespace {

TEST(CharCaseTest, AnsiCaseCoversLatinLettersOnly) {
    EXPECT_EQ(CharUpper("abc\xE9\xFF\xF7"), "ABC\xC9\x9F\xF7");
    EXPECT_EQ(CharLower("ABC\xC9\x9F\xD7"), "abc\xE9\xFF\xD7");
}

TEST(CharCaseTest, AsciiCaseChangesOnlyAToZ) {
    EXPECT_EQ(ToLowerAscii("\xC4"
                           "BC"),
              "\xC4"
              "bc");
    EXPECT_EQ(ToUpperAscii("\xE4"
                           "bc"),
              "\xE4"
              "BC");
}

// Names of classes, commands and services match the same on every host: the locale
// never folds a byte above 127.
TEST(CharCaseTest, EqualsIgnoreCaseFoldsOnlyAToZ) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"PROGMAN", "progman", true},  {"Thermo", "tHERMO", true},   {"", "", true},    {"edit", "edit ", false},
        {"caf\xE9", "CAF\xC9", false}, {"caf\xE9", "CAF\xE9", true}, {"[", "{", false}, {"@", "`", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace platform::kernel::test
