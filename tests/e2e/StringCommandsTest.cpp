// ifeq, ifneq, ifpat, ifnpat, set, strlwr, strupr, parsepath, qualify, shortname, searchenv.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Shows one variable as the message box line "V: [value]".
std::string ShowVar(const std::string& name) { return "message \"[%" + name + "%]\" \"V\""; }

// Rows for the four conditional commands, each run on a fresh EngineRun.
class Conditionals : public testing::TestWithParam<ScriptCase> {};

TEST_P(Conditionals, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// A conditional line followed by "exit" and a label "hit" that shows "V: hit".
ScriptCase Jump(const std::string& name, const std::string& line, bool jumps) {
    // The "exit" after the tested line stops a false condition from running on into the label.
    // Both outcomes end with code 0, so the text "V: hit" on stderr is the sole sign of a jump.
    return ScriptCase{name, Lines({line, "exit", ":hit", "message \"hit\" \"V\"", "exit"}), 0, jumps ? "V: hit\n" : ""};
}

// The pattern commands work the other way round from ifeq and ifneq: ifpat acts when the text does
// not match and ifnpat when it does. The pattern has to cover the whole text: '*b*c' fits 'abcabc'
// with "a" and "cab" for the stars, while 'a*c' leaves the d of 'abcd' over. A true condition
// hands the rest of the line to the command dispatcher, so an empty rest is an unrecognized
// command; a false one skips the rest unread, even an unknown command.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditionals,
    testing::Values(
        Jump("IfeqIgnoresCase", "ifeq 'ABC' 'abc' goto hit", true),
        Jump("IfeqDifferent", "ifeq 'abc' 'abd' goto hit", false),
        Jump("IfeqEmptyStrings", "ifeq \"\" '' goto hit", true), Jump("IfneqDifferent", "ifneq 'a' 'b' goto hit", true),
        Jump("IfneqEqualWithoutCase", "ifneq 'Setup' 'SETUP' goto hit", false),
        Jump("IfpatActsOnMismatch", "ifpat 'setup.exe' '*.DLL' goto hit", true),
        Jump("IfpatMatchDoesNothing", "ifpat 'setup.exe' '*.EXE' goto hit", false),
        Jump("IfnpatActsOnMatch", "ifnpat 'setup.exe' '*.EXE' goto hit", true),
        Jump("QuestionMarkIsOneCharacter", "ifnpat 'a' '?' goto hit", true),
        Jump("QuestionMarkNeedsACharacter", "ifnpat '' '?' goto hit", false),
        Jump("StarMatchesEmpty", "ifnpat '' '*' goto hit", true),
        Jump("StarInTheMiddle", "ifnpat 'abc' 'a*c' goto hit", true),
        Jump("WholeTextMustMatch", "ifnpat 'abcd' 'a*c' goto hit", false),
        Jump("StarThenLetterIgnoresCase", "ifnpat 'A' 'a*' goto hit", true),
        Jump("SeveralStars", "ifnpat 'abcabc' '*b*c' goto hit", true),
        Jump("ExpandedOperands", "ifeq '%WINNT%' 'no' goto hit", true),
        ScriptCase{"IfneqExit", Lines({"ifneq 'a' 'b' exit", "message \"went on\" \"V\"", "exit"}), 0, ""},
        ScriptCase{"FalseConditionIgnoresRest", Lines({"ifeq 'a' 'b' nosuchcommand", "exit"}), 0, ""},
        ScriptCase{"TrueConditionRunsUnknownCommand", Lines({"ifeq 'a' 'a' nosuchcommand", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")},
        ScriptCase{"QuotedCommandIsDispatched", Lines({"ifeq 'a' 'a' \"EXIT\"", "message \"went on\" \"V\""}), 0, ""},
        ScriptCase{"WordOperandsAreSyntaxError", Lines({"ifeq a a exit", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"MissingSecondOperand", Lines({"ifnpat 'a'", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"InnerExtraCharacters", Lines({"ifeq 'a' 'a' set A 1 2", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"NothingAfterTrueCondition", Lines({"ifeq 'a' 'a'", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")}),
    ScriptCaseName());

class SetAndCase : public testing::TestWithParam<ScriptCase> {};

TEST_P(SetAndCase, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Runs the line and shows A.
ScriptCase Stores(const std::string& name, const std::vector<std::string>& lines, const std::string& value) {
    // Works on a copy, as the caller's list is const. The lines added at the end show A and stop
    // the script.
    std::vector<std::string> all = lines;
    all.push_back(ShowVar("A"));
    all.push_back("exit");
    // The brackets make an empty value visible as "V: []", distinct from a box that was not shown.
    return ScriptCase{name, Lines(all), 0, "V: [" + value + "]\n"};
}

// An unquoted value that reads as a C-style integer is stored in decimal: 007 is octal and gives
// 7, 0x10 gives 16, and 0xFFFFFFFF becomes -1 as a signed 32-bit number. Anything else stays a
// word, such as 08, which is no valid octal, or 1e5; quotes keep "007" as it is. A leading star
// copies the variable of that name in any case, and an unset one overwrites A with nothing. The
// case commands change plain letters and leave bytes such as 0xC4 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAndCase,
    testing::Values(
        Stores("SetWord", {"set A Word"}, "Word"), Stores("SetString", {"set A 'two words'"}, "two words"),
        Stores("SetStringKeepsLeadingZeros", {"set A \"007\""}, "007"),
        Stores("SetNumberAsDecimal", {"set A 007"}, "7"), Stores("SetHexNumber", {"set A 0x10"}, "16"),
        Stores("SetAllOnesHex", {"set A 0xFFFFFFFF"}, "-1"), Stores("SetNegativeHex", {"set A -0x10"}, "-16"),
        Stores("SetBadOctalStaysWord", {"set A 08"}, "08"), Stores("SetSignedWord", {"set A +5"}, "5"),
        Stores("SetPlusAloneIsWord", {"set A +"}, "+"), Stores("SetFloatLikeIsWord", {"set A 1e5"}, "1e5"),
        Stores("SetStarCopies", {"set B 'bee'", "set A *b"}, "bee"),
        Stores("SetStarOfUnsetIsEmpty", {"set A 'x'", "set A *NOTSET"}, ""),
        Stores("SetStarAloneReadsEmptyName", {"set A 'x'", "set A *"}, ""),
        Stores("SetOverwrites", {"set A 1", "set a 2"}, "2"),
        Stores("StrlwrOnlyAToZ", {"strlwr A 'ABC-\xC4\xD6Z'"}, "abc-\xC4\xD6z"),
        Stores("StruprOnlyAToZ", {"strupr A 'abc-\xE4\xF6z'"}, "ABC-\xE4\xF6Z"),
        Stores("StruprWithVariable", {"strupr A '%INSTNAME%x'"}, "SETUPX"),
        ScriptCase{"SetWithoutValue", Lines({"set A", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"SetDelimiterValue", Lines({"set A ,", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"SetNumberName", Lines({"set 5 x", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"SetTwoValues", Lines({"set A b c", "exit"}), 1, FatalLine(1, "Extra characters on line")},
        ScriptCase{"StrlwrWordText", Lines({"strlwr X ABC", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"StruprStringName", Lines({"strupr 'X' 'abc'", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"StrlwrMissingText", Lines({"strlwr X", "exit"}), 1, FatalLine(1, "Syntax error")}),
    ScriptCaseName());

class PathCommands : public testing::TestWithParam<ScriptCase> {};

TEST_P(PathCommands, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// In the selector, d, p, n and e stand for the drive letter, directory, name and extension, and
// the characters between them are copied. The directory is taken without its first character,
// normally the leading backslash: "d:\p" on C:\a\b\f.txt joins "C", ":\" and "a\b", while the
// relative a\b\f.txt loses its "a". Separators next to an empty part are dropped where needed, so
// "n.e" gives "readme" without a dot and a file in the root gets one backslash. Reading ends at
// the first character that does not fit: "nd" gives just the name.
ScriptCase ParsePath(const std::string& name, const std::string& path, const std::string& selector,
                     const std::string& value) {
    return Stores(name, {"parsepath A '" + path + "' '" + selector + "'"}, value);
}

// Takes the whole command line, because the base directory is optional: without it the engine uses
// DST, and with DST unset 'x' becomes "\x". A path with a drive or a network share ignores the
// base, and "D:file.txt" gets its missing backslash. A path that merely starts with a backslash is
// still joined to the base. Slashes are normalised, but ".." is kept and not resolved.
ScriptCase Qualify(const std::string& name, const std::string& line, const std::string& value) {
    return Stores(name, {line}, value);
}

// shortname returns a path that does not exist unchanged, which is why the rows expecting a short
// form create the directory first. The copy row writes through the short name and then checks the
// long one, proving that both lead to the same directory. A number as the base of qualify is not
// taken as that optional argument, so it is reported as extra characters and not as a syntax
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathCommands,
    testing::Values(
        ParsePath("RebuildWholePath", "C:\\a\\b\\f.txt", "d:\\p\\n.e", "C:\\a\\b\\f.txt"),
        ParsePath("NameOnly", "C:\\a\\b\\f.txt", "n", "f"), ParsePath("ExtensionOnly", "C:\\a\\b\\f.txt", "e", "txt"),
        ParsePath("DriveAndDirectory", "C:\\a\\b\\f.txt", "d:\\p", "C:\\a\\b"),
        ParsePath("DriveLetterOnly", "C:\\a\\f.txt", "d", "C"),
        ParsePath("NoDotWithoutExtension", "C:\\x\\readme", "n.e", "readme"),
        ParsePath("NoDriveLetter", "\\x\\f.txt", "d:\\p\\n.e", ":\\x\\f.txt"),
        ParsePath("RelativeDirectoryLosesFirstCharacter", "a\\b\\f.txt", "p", "\\b"),
        ParsePath("FileInRoot", "C:\\f.txt", "d:\\p\\n.e", "C:\\f.txt"),
        ParsePath("SlashesAreNormalised", "C:/a//b/f.txt", "d:\\p", "C:\\a\\b"),
        ParsePath("DotAndExtension", "C:\\f.tar", ".e", ".tar"),
        ParsePath("UnknownSelectorGivesNothing", "C:\\a\\f.txt", "x", ""),
        ParsePath("ReadingStopsAtFirstMisfit", "C:\\a\\f.txt", "nd", "f"),
        ScriptCase{"ParsePathWordSelector", Lines({"parsepath A 'C:\\f' n", "exit"}), 1, FatalLine(1, "Syntax error")},
        Qualify("RelativeAgainstBase", "qualify A 'sub\\file.txt' 'C:\\dest'", "C:\\dest\\sub\\file.txt"),
        Qualify("DriveRelativeBecomesRooted", "qualify A 'D:file.txt'", "D:\\file.txt"),
        Qualify("RootedJoinsBase", "qualify A '\\file.txt' 'C:\\dest'", "C:\\dest\\file.txt"),
        Qualify("AbsoluteUnchanged", "qualify A 'C:\\abs\\f' 'C:\\dest'", "C:\\abs\\f"),
        Qualify("NetworkPathUnchanged", "qualify A '\\\\srv\\share\\f' 'C:\\dest'", "\\\\srv\\share\\f"),
        Qualify("SlashesNormalised", "qualify A 'a/b//c' 'C:\\d\\'", "C:\\d\\a\\b\\c"),
        Qualify("DotsAreKept", "qualify A '..\\x' 'C:\\d'", "C:\\d\\..\\x"),
        Stores("QualifyDefaultsToDst", {"set DST 'C:\\App'", "qualify A 'x\\y'"}, "C:\\App\\x\\y"),
        Stores("QualifyWithoutDst", {"qualify A 'x'"}, "\\x"),
        ScriptCase{"QualifyNumberBase", Lines({"qualify A 'x' 5", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"QualifyWordPath", Lines({"qualify A x", "exit"}), 1, FatalLine(1, "Syntax error")},
        Stores("ShortnameOfMissingPathUnchanged", {"shortname A 'C:\\Program Files\\Long Name'"},
               "C:\\Program Files\\Long Name"),
        Stores("ShortnameOfLongDirectory", {"mkdir 'C:\\Program Files'", "shortname A 'C:\\Program Files'"},
               "C:\\PROGRA~1"),
        ScriptCase{"ShortnameWordPath", Lines({"shortname A C:", "exit"}), 1, FatalLine(1, "Syntax error")},
        // The answer is a path like any other: other commands find what it names.
        Stores("ShortnameAnswerNamesTheDirectory",
               {"mkdir 'C:\\Program Files'", "shortname S 'C:\\Program Files'", "check A '%S%'"}, "dir"),
        Stores("CopyThroughAShortName",
               {"mkdir 'C:\\Program Files\\Long Application'",
                "shortname S 'C:\\Program Files\\Long Application'", "copyfile 'D:\\setup.dat' '%S%\\copy.dat'",
                "check A 'C:\\Program Files\\Long Application\\copy.dat'"},
               "file")),
    ScriptCaseName());

// searchenv looks in the current directory D:\ first, then in the directories of the variable.
class SearchEnv : public testing::Test {
protected:
    // tool.exe is put in bin2 and bin3 but not in bin1, so a search has to pass over a directory
    // without a match and then choose between two. onmedia.txt exists just on the media, outside
    // the directories the tests list.
    void SetUp() override {
        run_.InitMachine();
        run_.WriteDriveCFile("bin2/tool.exe", "x");
        run_.WriteDriveCFile("bin3/tool.exe", "x");
        run_.WriteMediaFile("onmedia.txt", "x");
    }
    // Adds the display of A and the final "exit", then writes the script and runs it on the
    // machine prepared by SetUp. The exit code is left to the caller.
    RunResult RunLines(const std::vector<std::string>& lines) {
        std::vector<std::string> all = lines;
        all.push_back(ShowVar("A"));
        all.push_back("exit");
        run_.WriteScript(Lines(all));
        RunResult result = run_.Run();
        ExpectEndedNormally(result);
        return result;
    }

    // One per test, as GoogleTest builds a new fixture object for each.
    EngineRun run_;
};

// bin1 has no match and bin3 comes later in the list, so the answer must be the copy in bin2.
TEST_F(SearchEnv, FindsFileAlongPathInOrder) {
    const RunResult result = RunLines({"set PATH 'C:\\bin1;C:\\bin2;C:\\bin3'", "searchenv A 'tool.exe' PATH"});
    EXPECT_EQ(result.stdErr, "V: [C:\\bin2\\tool.exe]\n");
    EXPECT_EQ(result.exitCode, 0);
}

// The variable is found whatever its case, and so is the file, but the answer keeps the script's
// spelling TOOL.EXE and not the name on disk. The backslash that ends the directory is not
// doubled.
TEST_F(SearchEnv, UsesTheScriptValueOfAnyVariable) {
    const RunResult result = RunLines({"set MyDirs 'C:\\bin3\\'", "searchenv A 'TOOL.EXE' mydirs"});
    EXPECT_EQ(result.stdErr, "V: [C:\\bin3\\TOOL.EXE]\n");
}

// The variable to search may be given as a word or as a string, unlike the file name, which must
// be a string.
TEST_F(SearchEnv, VariableNameMayBeQuoted) {
    const RunResult result = RunLines({"set DIRS 'C:\\bin1;C:\\bin3'", "searchenv A 'tool.exe' 'dirs'"});
    EXPECT_EQ(result.stdErr, "V: [C:\\bin3\\tool.exe]\n");
}

TEST_F(SearchEnv, CurrentDirectoryComesFirst) {
    const RunResult result = RunLines({"set PATH 'C:\\bin2'", "searchenv A 'onmedia.txt' PATH"});
    EXPECT_EQ(result.stdErr, "V: [D:\\onmedia.txt]\n");
}

// A holds 'old' beforehand, so the empty result shows that a failed search clears the variable,
// and the script goes on.
TEST_F(SearchEnv, NotFoundIsEmpty) {
    const RunResult result = RunLines({"set A 'old'", "set PATH 'C:\\bin1;C:\\bin2'", "searchenv A 'none.exe' PATH"});
    EXPECT_EQ(result.stdErr, "V: []\n");
}

TEST_F(SearchEnv, FileNameMustBeQuoted) {
    run_.WriteScript(Lines({"searchenv A tool PATH", "exit"}));
    const RunResult result = run_.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, FatalLine(1, "Syntax error"));
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace e2e
