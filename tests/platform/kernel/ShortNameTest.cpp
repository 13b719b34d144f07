// 8.3 names: validity and generation.
#include "platform/kernel/ShortName.h"

#include <gtest/gtest.h>

namespace platform::kernel {
namespace {

TEST(ShortNameTest, ValidNames) {
    // Eight characters and three for the extension are the limits. "." and ".." pass as whole
    // names, although a leading or trailing dot makes other names invalid.
    for (const char* name : {"A", "README", "readme.txt", "SETUP.EXE", "12345678.123", "~$A-B_C.{}", ".", ".."})
        EXPECT_TRUE(IsValidShortName(name)) << name;
    for (const char* name : {"", "123456789", "a.1234", "a.b.c", "has space", "a+b", ".profile", "name.", "x[1]"})
        EXPECT_FALSE(IsValidShortName(name)) << name;
}

TEST(ShortNameTest, GeneratesNumberedNamesInListingOrder) {
    std::vector<std::string> names = {"Programs Old",   "Program Files", "PROGRA~1", "readme.txt",
                                      "Long Name.html", ".profile",      "a+b=c.txt"};
    // Results stand at the index of their input, but numbers are given in sorted order: "Program
    // Files" comes before "Programs Old" and gets the lower one.
    auto shortNames = GenerateShortNames(names);
    EXPECT_EQ(shortNames[1], "PROGRA~2");  // PROGRA~1 exists as a name of its own
    EXPECT_EQ(shortNames[0], "PROGRA~3");
    // An empty result means that the name is already a valid short name, in lower case too.
    EXPECT_EQ(shortNames[2], "");
    EXPECT_EQ(shortNames[3], "");
    EXPECT_EQ(shortNames[4], "LONGNA~1.HTM");
    EXPECT_EQ(shortNames[5], "PROFIL~1");
    // Characters not allowed in short names turn into underscores, whereas blanks are dropped, as
    // in LONGNA~1.
    EXPECT_EQ(shortNames[6], "A_B_C~1.TXT");
}

TEST(ShortNameTest, TenthNameShortensTheBasis) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Document number " + std::to_string(i));
    auto shortNames = GenerateShortNames(names);
    EXPECT_EQ(shortNames[0], "DOCUME~1");
    EXPECT_EQ(shortNames[8], "DOCUME~9");
    // "~10" takes three of the eight characters, so the basis shrinks from six to five.
    EXPECT_EQ(shortNames[9], "DOCUM~10");
}

}  // namespace
}  // namespace platform::kernel
