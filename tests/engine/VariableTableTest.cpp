/*
 * Checks the engine's variable table through the fixture's Variables(): storing, finding and
 * removing names, expanding %NAME% references in script lines, reading numbers, and filling the
 * table from the command line. Calls that fail still return a value, and their message lands in
 * Reports(), so the error tests check both. Names are set in one spelling and read in another,
 * because lookup must ignore case.
 */
#include "engine/VariableTable.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace engine {
namespace {

using VariableTableTest = testing::EngineFixture;

TEST_F(VariableTableTest, NamesIgnoreCase) {
    Variables().SetVar("Path", "x");
    EXPECT_EQ(Variables().GetVar("PATH"), "x");
    Variables().RemoveVar("pAtH");
    EXPECT_EQ(Variables().GetVar("path"), "");
}

// Names ignore case as CharUpper sees it, at every length.
TEST_F(VariableTableTest, NamesIgnoreTheCaseOfAccentedLettersAndLongNames) {
    // E9 and C9 are the small and capital é of the Windows Western code page, outside the range an
    // ASCII-only fold covers.
    Variables().SetVar("\xE9t\xE9", "accented");
    EXPECT_EQ(Variables().GetVar("\xC9T\xC9"), "accented");
    const std::string longName = "Name_" + std::string(100, 'x') + "_End";
    Variables().SetVar(longName, "long");
    std::string upper = longName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Variables().GetVar(upper), "long");
    // Setting through the other spelling must overwrite the same entry: a second entry would
    // survive the single RemoveVar below and FindVar would still find it.
    Variables().SetVar(upper, "again");
    EXPECT_EQ(Variables().GetVar(longName), "again");
    Variables().RemoveVar(upper);
    EXPECT_EQ(Variables().FindVar(longName), nullptr);
}

TEST_F(VariableTableTest, ExpandingIntoABufferReplacesItsContent) {
    Variables().SetVar("V", "value");
    // Longer than either result, so text appended to it or left behind its end would show.
    std::string buffer = "left over from the line before";
    Variables().ExpandVarsInto("a %V% b", buffer);
    EXPECT_EQ(buffer, "a value b");
    Variables().ExpandVarsInto("plain", buffer);
    EXPECT_EQ(buffer, "plain");
}

TEST_F(VariableTableTest, ExpandsReferencesOnce) {
    Variables().SetVar("X", "5");
    Variables().SetVar("A", "%B%");
    Variables().SetVar("B", "1");
    // Blanks belong to the name: this is a different variable from X, and "% x %" below finds it
    // with only the case ignored.
    Variables().SetVar(" X ", "blank");
    // "%%%X%%%" reads from the left as %%, %X%, %%, which gives "%5%". "%A%" stops at "%B%"
    // because inserted text is not scanned again, and an unknown name expands to nothing.
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {{"100%% done", "100% done"}, {"%%%X%%%", "%5%"}, {"%A%", "%B%"},
                 {"% x %", "blank"},          {"a%NONE%b", "ab"}, {"no refs", "no refs"}};
    for (const auto& c : cases) EXPECT_EQ(Variables().ExpandVars(c.line), c.expanded) << c.line;
    EXPECT_EQ(Reports(), "");
}

TEST_F(VariableTableTest, UnmatchedPercentIsReported) {
    EXPECT_EQ(Variables().ExpandVars("; 100% done"), "; 100% done");
    EXPECT_EQ(Reports(), "Fatal Error: Unmatched '%' variable delimiters\n");
}

// The prefix chooses the base, so "010" is octal 8. "08" stops at the 8, which is no octal digit,
// and gives 0 with a report; "12ab" likewise keeps the 12 read so far.
TEST_F(VariableTableTest, NumbersReadWithBaseZero) {
    const struct {
        const char* value;
        std::int32_t number;
        bool reported;
    } cases[] = {{"0x10", 16, false}, {"010", 8, false},  {"-3", -3, false},
                 {"", 0, true},       {"12ab", 12, true}, {"08", 0, true}};
    for (const auto& c : cases) {
        Variables().SetVar("N", c.value);
        EXPECT_EQ(Variables().GetVarNumber("n"), c.number) << c.value;
        // Three bad values follow one another, yet one line is expected each time, so Reports()
        // must give only what came since the last call.
        EXPECT_EQ(Reports(), c.reported ? "Fatal Error: Not numeric variable:  n\n" : "") << c.value;
    }
}

TEST_F(VariableTableTest, InitVarsSetsBuiltInsAndSwitches) {
    // A switch starts with "/" or "-" and splits at its first colon only, so "-A:1:2" sets A to
    // "1:2" and a drive path keeps its colon.
    Variables().InitVars({"a.dat", "/LANG:de", "-A:1:2", "-DEBUG", "/INSTDIR:A:\\disk1"});
    EXPECT_EQ(Variables().GetVar("LANG"), "de");
    EXPECT_EQ(Variables().GetVar("A"), "1:2");
    EXPECT_EQ(Variables().GetVar("DEBUG"), "");
    EXPECT_EQ(Variables().GetVar("INSTDIR"), "A:\\disk1");
    EXPECT_EQ(Variables().GetVar("INSTNAME"), "SETUP");
    EXPECT_EQ(Variables().GetVar("CANCEL"), "setup");
    EXPECT_EQ(Variables().GetVar("WINDIR"), "C:\\WINDOWS");
    EXPECT_EQ(Variables().GetVar("WINSYSDIR"), "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(Variables().GetVar("WINVERSION"), "400");
    EXPECT_EQ(Variables().GetVar("WINNT"), "no");
    EXPECT_EQ(Variables().GetVar("HOME"), "");
}

}  // namespace
}  // namespace engine
