// The INI line format and the spacing that new key lines copy.
#include "config/IniFile.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace config {
namespace {

// One line and what the format makes of it. The section and key flags are independent, since a
// line can be read as both; a name or value counts only when its flag is true.
struct LineCase {
    const char* line;
    bool section;
    const char* sectionName;
    bool key;
    const char* keyName;
    const char* value;
};

class IniFileLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(IniFileLine, IsReadAsTheFormatSays) {
    const LineCase& c = GetParam();
    const IniFile file;
    const std::string line = c.line;
    EXPECT_EQ(file.IsSectionLine(line), c.section);
    if (c.section) {
        EXPECT_EQ(file.SectionNameOf(line), c.sectionName);
    }
    EXPECT_EQ(file.IsKeyLine(line), c.key);
    if (c.key) {
        EXPECT_EQ(file.KeyNameOf(line), c.keyName);
        EXPECT_EQ(file.ValueOf(line), c.value);
    }
}

// "[a=b]" is both a section "a=b" and a key "[a" with the value "b]". Blanks around keys and
// values go, while those inside section brackets stay. A leading quote is dropped even when it is
// never closed, but a quote found only at the end is kept. A semicolon does not hide a key line,
// and an empty key name makes the line no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileLine,
    ::testing::Values(LineCase{"[boot]", true, "boot", false, "", ""},
                      LineCase{"[ a b ]x", true, " a b ", false, "", ""},
                      LineCase{"[a=b]", true, "a=b", true, "[a", "b]"}, LineCase{"[open", false, "", false, "", ""},
                      LineCase{" [s]", false, "", false, "", ""},
                      LineCase{"  key  =  value  ", false, "", true, "key", "value"},
                      LineCase{"k= \"quoted value\" ", false, "", true, "k", "quoted value"},
                      LineCase{"k=ends\"", false, "", true, "k", "ends\""},
                      LineCase{"k=\"open", false, "", true, "k", "open"}, LineCase{"k=", false, "", true, "k", ""},
                      LineCase{"k=a=b", false, "", true, "k", "a=b"}, LineCase{";c=1", false, "", true, ";c", "1"},
                      LineCase{"  =v", false, "", false, "", ""}, LineCase{"no equals", false, "", false, "", ""}));

TEST(IniFile, NewLinesWithoutSpacing) {
    const IniFile file;
    EXPECT_EQ(file.MakeSectionLine("s"), "[s]");
    // The value is written as given: quotes in it stay and none are added. Without a loaded file
    // there is no indent and no space around the equals sign.
    EXPECT_EQ(file.MakeKeyLine("k", "\"v\""), "k=\"v\"");
}

class IniFileLoad : public engine::testing::EngineFixture {};

TEST_F(IniFileLoad, NewKeysCopyTheSpacingOfTheFirstKeyLine) {
    // The comment line has no equals sign, so "a" is the first key line: four blanks before it
    // give Indent 4, the single blank beside the equals sign gives Pad 1. The tabs of the later
    // "b" line have no influence.
    WriteFile(DriveC() / "spaced.ini", "[s]\r\n; no key\r\n    a = 1\r\n\tb\t=\t\t2\r\n");
    IniFile spaced;
    ASSERT_TRUE(spaced.Load("C:\\spaced.ini"));
    EXPECT_EQ(spaced.Indent(), 4);
    EXPECT_EQ(spaced.Pad(), 1);
    EXPECT_EQ(spaced.MakeKeyLine("k", "v"), "    k = v");

    // With no key line to copy from, new keys are written without spacing.
    WriteFile(DriveC() / "bare.ini", "[s]\r\n; comment\r\n");
    IniFile bare;
    ASSERT_TRUE(bare.Load("C:\\bare.ini"));
    EXPECT_EQ(bare.MakeKeyLine("k", "v"), "k=v");
}

TEST_F(IniFileLoad, MissingFileOrDirectoryLoadsNothing) {
    std::filesystem::create_directories(DriveC() / "dir.ini");
    // Both loads fail, and the indent of 2 given here must survive them.
    IniFile file(2, 3);
    EXPECT_FALSE(file.Load("C:\\missing.ini"));
    EXPECT_FALSE(file.Load("C:\\dir.ini"));
    EXPECT_TRUE(file.Empty());
    EXPECT_EQ(file.FindSection("s"), file.None());
    EXPECT_EQ(file.Indent(), 2);
}

}  // namespace
}  // namespace config
