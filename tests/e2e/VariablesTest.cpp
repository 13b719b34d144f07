// %-expansion, built-in variables, command-line switches and numeric reads.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Rows may carry a fifth field with the command-line arguments of the run; the switch rows use it
// and the others leave it empty.
class Variables : public testing::TestWithParam<ScriptCase> {};

TEST_P(Variables, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Shows one expanded text as a message box line "V: <text>" and exits.
std::string Show(const std::string& text) { return "message \"" + text + "\" \"V\""; }

// Expansion comes before the line's kind is looked at, so a lone percent sign fails even in a
// comment or label, and *%X% turns into *B, which fetches the value of B. It makes a single pass:
// %%%X%%% reads as %%, %X%, %% and gives %5%, while a value that holds %B% is left alone. Numeric
// reads follow the C prefixes: '0x10' plus 1 is 17, '010' plus 1 is 9, and '08' is refused because
// 8 is no octal digit. The error spells the name as the eval line does, vAL and not Val.
INSTANTIATE_TEST_SUITE_P(
    Cases, Variables,
    testing::Values(
        ScriptCase{"DoublePercentIsOnePercent", Lines({Show("100%% done"), "exit"}), 0, "V: 100% done\n"},
        ScriptCase{"PercentsAroundReference", Lines({"set X 5", Show("%%%X%%%"), "exit"}), 0, "V: %5%\n"},
        ScriptCase{"ValuesAreNotExpandedAgain", Lines({"set A '%%B%%'", "set B 1", Show("%A%"), "exit"}), 0,
                   "V: %B%\n"},
        ScriptCase{"BlanksBelongToTheName", Lines({"set Y 'y'", Show("[% y %][%Y%]"), "exit"}), 0, "V: [][y]\n"},
        ScriptCase{"UnsetVariableIsEmpty", Lines({Show("[%NEVER_SET_ANYWHERE%]"), "exit"}), 0, "V: []\n"},
        ScriptCase{"NamesIgnoreCase", Lines({"set Path x", Show("%PATH%%path%"), "exit"}), 0, "V: xx\n"},
        ScriptCase{"UnmatchedPercentIsError3", Lines({"set A \"50% done\"", "exit"}), 1,
                   FatalLine(1, "Unmatched '%' variable delimiters")},
        ScriptCase{"CommentWithUnmatchedPercent", Lines({"; 100% done", "set A 1", "exit"}), 1,
                   FatalLine(1, "Unmatched '%' variable delimiters")},
        ScriptCase{"ErrorInSkippedLineBeforeExitStillFails", Lines({"; 100% done", "exit"}), 1,
                   FatalLine(1, "Unmatched '%' variable delimiters")},
        ScriptCase{"LabelLinesAreExpandedToo", Lines({"set A 1", ":50%", "exit"}), 1,
                   FatalLine(2, "Unmatched '%' variable delimiters")},
        ScriptCase{"ReferenceMayBuildSetStar", Lines({"set X 'B'", "set B 'bee'", "set A *%X%", Show("%A%"), "exit"}),
                   0, "V: bee\n"},
        ScriptCase{"BuiltInNames", Lines({Show("%INSTNAME%|%CANCEL%|%INSTDIR%|%INSTINFO%"), "exit"}), 0,
                   "V: SETUP|setup|D:|D:\\instinfo.ini\n"},
        ScriptCase{"WindowsDirectories", Lines({Show("%WINDIR%|%WINSYSDIR%"), "exit"}), 0,
                   "V: C:\\WINDOWS|C:\\WINDOWS\\SYSTEM\n"},
        ScriptCase{"Windows95IsDefault", Lines({Show("%WINVERSION% %WINNT%"), "exit"}), 0, "V: 400 no\n"},
        ScriptCase{
            "Windows95Option", Lines({Show("%WINVERSION% %WINNT%"), "exit"}), 0, "V: 400 no\n", {"--windows=95"}},
        ScriptCase{
            "WindowsNt4Option", Lines({Show("%WINVERSION% %WINNT%"), "exit"}), 0, "V: 400 yes\n", {"--windows=nt4"}},
        ScriptCase{"SlashSwitchSetsVariable", Lines({Show("%LANG%"), "exit"}), 0, "V: de\n", {"/LANG:de"}},
        ScriptCase{"SwitchNameIgnoresCase", Lines({Show("%LANG%"), "exit"}), 0, "V: fr\n", {"/lang:fr"}},
        ScriptCase{"ValueKeepsLaterColons", Lines({Show("[%A%]"), "exit"}), 0, "V: [1:2]\n", {"-A:1:2"}},
        ScriptCase{"SwitchWithoutColonSetsNothing", Lines({Show("[%DEBUG%]"), "exit"}), 0, "V: []\n", {"-DEBUG"}},
        ScriptCase{"EmptySwitchValue", Lines({"set E 'before'", Show("[%E%]"), "exit"}), 0, "V: [before]\n", {"/E:"}},
        ScriptCase{"LaterSwitchWins", Lines({Show("%LANG%"), "exit"}), 0, "V: en\n", {"/LANG:de", "-LANG:en"}},
        ScriptCase{"SwitchOverridesBuiltIn", Lines({Show("%WINVERSION%"), "exit"}), 0, "V: 351\n", {"/WINVERSION:351"}},
        ScriptCase{"IfVariableIsDeletedByIf", Lines({"set IF 'keep'", "if 0 then exit", Show("[%IF%]"), "exit"}), 0,
                   "V: []\n"},
        ScriptCase{"HexVariableReadsAsNumber", Lines({"set Val '0x10'", "eval R Val 1 +", Show("%R%"), "exit"}), 0,
                   "V: 17\n"},
        ScriptCase{"OctalVariableReadsAsNumber", Lines({"set Val '010'", "eval R Val 1 +", Show("%R%"), "exit"}), 0,
                   "V: 9\n"},
        ScriptCase{"NegativeVariableReadsAsNumber", Lines({"set Val '-3'", "eval R Val 1 +", Show("%R%"), "exit"}), 0,
                   "V: -2\n"},
        ScriptCase{"EmptyVariableIsNotNumeric", Lines({"eval R Empty 1 +", "exit"}), 1,
                   FatalLine(1, "Not numeric variable:  Empty")},
        ScriptCase{"TrailingLettersAreNotNumeric", Lines({"set Val '12ab'", "eval R vAL 1 +", "exit"}), 1,
                   FatalLine(2, "Not numeric variable:  vAL")},
        ScriptCase{"BadOctalIsNotNumeric", Lines({"set Vx '08'", "eval R Vx", "exit"}), 1,
                   FatalLine(2, "Not numeric variable:  Vx")}),
    ScriptCaseName());

// The switch moves the place where setup.dat is looked for, and both INSTDIR and INSTINFO must
// follow it.
TEST(VariablesScriptPath, InstdirSwitchChoosesScriptDirectory) {
    EngineRun run;
    // A decoy in the default place: if the switch were ignored, its text would turn up in the
    // output.
    run.WriteScript(Lines({Show("wrong script"), "exit"}));
    // The media directory is the script's drive D:, so this file is D:\disk1\setup.dat. The goto
    // to a missing label is deliberate, because the fatal error it raises prints the path of the
    // running script.
    run.WriteMediaFile("disk1/setup.dat", Lines({Show("%INSTDIR%|%INSTINFO%"), "goto nowhere"}));
    const RunResult result = run.Run({"-INSTDIR:D:\\disk1"});
    // A fatal script error still counts as a normal end here, which is why the exit code is
    // checked separately below.
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr,
              "V: D:\\disk1|D:\\disk1\\instinfo.ini\n"
              "Fatal Error: D:\\disk1\\setup.dat(2) : Label not found: nowhere\n");
    EXPECT_EQ(result.exitCode, 1);
}

// Two scripts are named and a switch comes last. The switch must not be taken for a script, and
// a.dat must not run at all, or "V: a" would appear.
TEST(VariablesScriptPath, LastScriptArgumentWinsAndSwitchesAreNoScript) {
    EngineRun run;
    run.WriteMediaFile("a.dat", Lines({Show("a"), "exit"}));
    run.WriteMediaFile("b.dat", Lines({Show("b %LANG%"), "goto nowhere"}));
    const RunResult result = run.Run({"a.dat", "b.dat", "/LANG:de"});
    ExpectEndedNormally(result);
    // The error names the script as it was given, with no drive added to a bare file name.
    EXPECT_EQ(result.stdErr, "V: b de\nFatal Error: b.dat(2) : Label not found: nowhere\n");
    EXPECT_EQ(result.exitCode, 1);
}

// Forward slashes become backslashes and a doubled separator shrinks to one, so D:/sub//x.dat is
// reported as D:\sub\x.dat.
TEST(VariablesScriptPath, ScriptPathIsNormalised) {
    EngineRun run;
    run.WriteMediaFile("sub/x.dat", Lines({"goto nowhere"}));
    const RunResult result = run.Run({"D:/sub//x.dat"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "Fatal Error: D:\\sub\\x.dat(1) : Label not found: nowhere\n");
}

// INSTINFO is built from the directory of the script, while INSTDIR keeps its default D: when only
// a script path is given.
TEST(VariablesScriptPath, InstinfoFollowsTheScript) {
    EngineRun run;
    run.WriteMediaFile("sub/x.dat", Lines({Show("%INSTINFO%|%INSTDIR%"), "exit"}));
    const RunResult result = run.Run({"D:\\sub\\x.dat"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "V: D:\\sub\\instinfo.ini|D:\n");
}

// A bare name has no directory part to build INSTINFO from, so the expected result is the root of
// D: and not a path without a drive.
TEST(VariablesScriptPath, AScriptNamedWithoutItsDirectoryHasInstinfoBesideIt) {
    EngineRun run;
    run.WriteMediaFile("x.dat", Lines({Show("%INSTINFO%"), "exit"}));
    const RunResult result = run.Run({"x.dat"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "V: D:\\instinfo.ini\n");
}

}  // namespace
}  // namespace e2e
