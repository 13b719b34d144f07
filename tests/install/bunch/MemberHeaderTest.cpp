// The member header layout and member names.
#include "install/bunch/MemberHeader.h"

#include <gtest/gtest.h>

namespace install::bunch {
namespace {

// The values are chosen so that a misplaced field or a swapped byte shows in the array. Numbers
// are stored low byte first: the unpacked size 0x11223344 becomes 44 33 22 11 from offset 8.
TEST(MemberHeaderTest, LayoutOfTheFields) {
    const MemberHeader h = MemberHeader::Make(StorageMethod::Lzw, 9, 0x11223344u, 0x55667788u, 0x2E8F, 0x7BBF);
    const std::array<std::uint8_t, 28> expected = {'b',  'c',  'h',  0,    2,    1,    9,    0,    0x44, 0x33,
                                                   0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xBF, 0x7B, 0x8F, 0x2E,
                                                   0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(h.bytes, expected);
    EXPECT_TRUE(h.HasMagic());
    EXPECT_EQ(h.Version(), 2);
    EXPECT_EQ(h.Method(), 1);
    EXPECT_EQ(h.NameLength(), 9u);
    EXPECT_EQ(h.UnpackedSize(), 0x11223344u);
    EXPECT_EQ(h.DataLength(), 0x55667788u);
    // Make takes the date before the time, but the header stores the time first: BF 7B at offset
    // 16, then 8F 2E at offset 18.
    EXPECT_EQ(h.FatTime(), 0x7BBF);
    EXPECT_EQ(h.FatDate(), 0x2E8F);
}

// Dots are accepted beside other characters and even as "...", while "." and ".." are refused
// because they name directories.
TEST(MemberHeaderTest, SafeNames) {
    for (const char* name : {"readme.txt", "SETUP.DLL", "a", "...", "a b", "x..y", ".profile"})
        EXPECT_TRUE(IsSafeMemberName(name)) << name;
    // Both kinds of slash and the colon are refused wherever they stand, so no name can leave the
    // target directory or pick a drive. Names of blanks, or of blanks around a dot, fail as well.
    for (const char* name : {"",
                             ".",
                             "..",
                             "a\\b",
                             "\\x",
                             "a/b",
                             "/etc/passwd",
                             "C:",
                             "C:x",
                             "c:\\x",
                             "..\\x",
                             "../x",
                             "a:b",
                             "a\x1b]0;title\x07",
                             "line\nbreak",
                             "cr\r",
                             "tab\t",
                             "a<b",
                             "a>b",
                             "a|b",
                             "a?b",
                             "a*b",
                             "\"q\"",
                             " ",
                             "   ",
                             " . "})
        EXPECT_FALSE(IsSafeMemberName(name)) << name;
}

// Folding covers ASCII letters only. "[" (0x5B) and "{" (0x7B) differ by 0x20 just as "A" and "a"
// do, and so do 0xC4 and 0xE4, so a comparison that merely ignored that bit would fail here.
TEST(MemberHeaderTest, NamesMatchWithoutRegardToCase) {
    EXPECT_TRUE(MemberNameEquals("Setup.DLL", "setup.dll"));
    EXPECT_TRUE(MemberNameEquals("", ""));
    EXPECT_FALSE(MemberNameEquals("setup.dll", "setup.dl"));
    EXPECT_FALSE(MemberNameEquals("a", "b"));
    EXPECT_FALSE(MemberNameEquals("[", "{"));  // not letters: no folding
    EXPECT_FALSE(MemberNameEquals("\xC4", "\xE4"));
}

}  // namespace
}  // namespace install::bunch
