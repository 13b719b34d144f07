// The sectioned file's search, insertion and deletion rules, seen through the INI format.
#include "config/IniFile.h"

#include "engine/EngineFixture.h"
#include "tests/support/HostFile.h"

#include <gtest/gtest.h>

namespace config {
namespace {

using test_support::ReadHostFile;

// Builds sectioned files in memory from plain lines, or loads them from disk, and checks where
// lines are found, inserted and removed. Lines added with Append are not in the section index, so
// it is rebuilt once after the last one; SetValue and DeleteEntries keep it up to date from then
// on. Positions are iterators into the list of lines, and the end position None stands for not
// found. The load test at the end checks that unusual bytes survive a trip through Load and Save.
IniFile MakeIni(const std::vector<std::string>& lines) {
    IniFile file;
    for (const std::string& line : lines) file.Append(line);
    file.RebuildIndex();
    return file;
}

std::vector<std::string> Lines(IniFile& file) { return {file.Head(), file.None()}; }

std::optional<std::string> Get(IniFile& file, std::string_view section, std::string_view key) {
    // The preset text shows that a failed lookup leaves the caller's string alone.
    std::string value = "untouched";
    if (file.GetValue(section, key, value) == file.None()) {
        EXPECT_EQ(value, "untouched");
        return std::nullopt;
    }
    return value;
}

TEST(SectionFile, LaterSectionOfTheSameNameIsSearchedOnlyWhenTheFileHasDuplicates) {
    // The key k stands only in the second section, whose name differs in case; the search gets
    // there because the index has noted a duplicate.
    IniFile duplicates = MakeIni({"[a]", "x=1", "[b]", "[A]", "k=2"});
    EXPECT_TRUE(duplicates.HasDuplicateSections());
    EXPECT_EQ(Get(duplicates, "a", "k"), "2");

    IniFile single = MakeIni({"[a]", "x=1", "[b]", "k=2"});
    EXPECT_FALSE(single.HasDuplicateSections());
    EXPECT_EQ(Get(single, "a", "k"), std::nullopt);
    EXPECT_EQ(Get(single, "b", "K"), "2");
    EXPECT_EQ(Get(single, "c", "k"), std::nullopt);
}

TEST(SectionFile, FirstMatchingKeyWins) {
    IniFile file = MakeIni({"[a]", "k=1", "K=2"});
    EXPECT_EQ(Get(file, "A", "k"), "1");
}

struct SetCase {
    const char* name;
    std::vector<std::string> before;
    const char* section;
    const char* key;
    std::vector<std::string> after;
};

class SectionFileSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(SectionFileSet, PutsTheLineWhereItBelongs) {
    const SetCase& c = GetParam();
    IniFile file = MakeIni(c.before);
    // SetValue returns the position of the written line, which is checked apart from the file's
    // contents.
    const auto written = file.SetValue(c.section, c.key, "v");
    EXPECT_EQ(Lines(file), c.after);
    EXPECT_EQ(*written, std::string(c.key) + "=v");
    EXPECT_EQ(Get(file, c.section, c.key), "v");
}

// A replaced line takes the caller's spelling, so K=old becomes k=v, and only the first match
// changes. A new key goes after the last key of the last section of that name, ahead of trailing
// blank lines and comments, or straight after the header if there are no keys. A new section is
// set off by an empty line unless the file is empty or already ends in a blank one; two spaces
// count as blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionFileSet,
    ::testing::Values(
        SetCase{"ReplacesFirstMatch", {"[s]", "K=old", "k=2"}, "S", "k", {"[s]", "k=v", "k=2"}},
        SetCase{"AfterLastKeyNotAfterBlankOrComment",
                {"[s]", "a=1", "", "; note", "[t]"},
                "s",
                "b",
                {"[s]", "a=1", "b=v", "", "; note", "[t]"}},
        SetCase{"StraightAfterSectionWithoutKeys", {"[s]", "; note", "[t]"}, "s", "b", {"[s]", "b=v", "; note", "[t]"}},
        SetCase{"LastSectionOfTheNameWithDuplicates",
                {"[s]", "a=1", "[t]", "[S]", "c=1", "; x"},
                "s",
                "b",
                {"[s]", "a=1", "[t]", "[S]", "c=1", "b=v", "; x"}},
        SetCase{"NewSectionAfterOneEmptyLine", {"[t]", "a=1"}, "s", "k", {"[t]", "a=1", "", "[s]", "k=v"}},
        SetCase{"NewSectionAfterBlankLastLine", {"[t]", "  "}, "s", "k", {"[t]", "  ", "[s]", "k=v"}},
        SetCase{"NewSectionInEmptyFile", {}, "s", "k", {"[s]", "k=v"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectionFile, NewSectionIsIndexed) {
    IniFile file = MakeIni({"[t]"});
    file.SetValue("New", "a", "1");
    // This must find the section made by the line before, without a rebuild of the index, or a
    // second section would be added.
    file.SetValue("NEW", "b", "2");
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"[t]", "", "[New]", "a=1", "b=2"}));
    EXPECT_EQ(*file.FindSection("new"), "[New]");
}

TEST(SectionFile, DeleteEntriesOfAKeyOrOfWholeSections) {
    IniFile file = MakeIni({"[s]", "k=1", "; c", "", "[t]", "k=2", "[S]", "K=3", "j=4"});
    // Both sections named s are searched, giving k=1 and K=3; the k under t stays.
    EXPECT_EQ(file.DeleteEntries("s", std::string_view("k")), 2);
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"[s]", "; c", "", "[t]", "k=2", "[S]", "j=4"}));
    // Headers, comments and blank lines count as well: [s], the comment, the empty line, [S] and
    // j=4 make five.
    EXPECT_EQ(file.DeleteEntries("S", std::nullopt), 5);
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"[t]", "k=2"}));
    EXPECT_EQ(file.FindSection("s"), file.None());
    EXPECT_EQ(file.DeleteEntries("missing", std::nullopt), 0);
}

class SectionFileLoad : public engine::testing::EngineFixture {};

TEST_F(SectionFileLoad, LinesAreKeptWholeAndNothingIsLostOnTheWayBack) {
    const std::string longValue(600, 'x');
    // Holds a zero byte and 0x1A, which text mode on Windows takes as the end of the file. The
    // literal is split after \x1a because the letters a and f of the next word would otherwise be
    // read as more hex digits.
    const std::string bytes = std::string("[s]\r\nk=") + longValue + "\r\nbin=\x01\xff" + std::string(1, '\0') +
                              "z\x1a"
                              "after\r\nlf only\ncr\ronly\r\n\r\nlast";
    WriteFile(DriveC() / "a.ini", bytes);
    IniFile file;
    ASSERT_TRUE(file.Load("C:\\a.ini"));
    EXPECT_EQ(Get(file, "s", "k"), longValue);
    EXPECT_EQ(Get(file, "s", "bin"), std::string("\x01\xff\0z\x1a"
                                                 "after",
                                                 10));
    // The lone CR does not end a line: the seven are the header, k, bin, lf only, the one with the
    // CR, the empty one and last.
    EXPECT_EQ(file.Count(), 7u);
    ASSERT_EQ(file.Save("C:\\b.ini"), platform::kernel::ERROR_SUCCESS);
    // Every line comes back with CR LF, the last one included.
    std::string expected = bytes;
    // The 8 covers the seven characters of the text and its LF.
    expected.replace(expected.find("lf only\n"), 8, "lf only\r\n");
    expected += "\r\n";
    EXPECT_EQ(ReadHostFile(DriveC() / "b.ini"), expected);
}

}  // namespace
}  // namespace config
