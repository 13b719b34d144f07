/*
 * Checks the printf-like formatter behind the engine's messages: FormatText cuts its result at 255
 * characters, FormatUnlimited does not. Arguments come as a list, so the formatter can tell when a
 * field has none.
 */
#include "engine/WinFormat.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(WinFormatTest, FormatsTheFieldsOfTheStringTable) {
    EXPECT_EQ(FormatText("%s(%d) : ", {"D:\\setup.dat", 7}), "D:\\setup.dat(7) : ");
    EXPECT_EQ(FormatText("%c:  %5ld K", {'C', 1234}), "C:   1234 K");
    EXPECT_EQ(FormatText("%5ld K", {-1}), "   -1 K");
    // Numbers are 32 bits wide: -1 read as unsigned gives 4294967295.
    EXPECT_EQ(FormatText("%x %X %#x %u", {255, 255, 255, -1}), "ff FF 0xff 4294967295");
    EXPECT_EQ(FormatText("%-4s|%04d|%.2s", {"ab", 7, "xyz"}), "ab  |0007|xy");
    EXPECT_EQ(FormatText("100%% %d", {-2147483647 - 1}), "100% -2147483648");
}

TEST(WinFormatTest, TextThatIsNoFieldStaysAsWritten) {
    EXPECT_EQ(FormatText("Unmatched '%' variable delimiters", {}), "Unmatched '%' variable delimiters");
    EXPECT_EQ(FormatText("50%", {}), "50%");
}

TEST(WinFormatTest, CutsAt255Characters) {
    const std::string longText(400, 'x');
    EXPECT_EQ(FormatText("%s", {longText}).size(), 255u);
    EXPECT_EQ(FormatUnlimited("%s", {longText}).size(), 400u);
}

// A field without an argument prints as a null string or as zero.
TEST(WinFormatTest, MissingArgumentsDoNotReadBeyondTheList) { EXPECT_EQ(FormatText("%s %d", {}), "(null) 0"); }

}  // namespace
}  // namespace engine
