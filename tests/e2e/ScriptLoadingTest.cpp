// Loading the script: line ends, long lines, the checksum pass and missing scripts.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Runs a script and returns the run and setup.dat as the engine left it.
struct LoadedScript {
    // How the engine ended, with its stderr and exit code.
    RunResult result;
    // The bytes of setup.dat after the run, line ends included, which show whether the engine
    // rewrote it.
    std::string fileAfter;
};

// The argument from AllowMediaWrites lets the engine write the checksum back into the script on
// the media. The file is read while the EngineRun that owns the directory is still in scope.
LoadedScript RunAndReread(const std::string& script) {
    EngineRun run;
    run.WriteScript(script);
    LoadedScript loaded{run.Run({run.AllowMediaWrites()}), ""};
    ExpectEndedNormally(loaded.result);
    loaded.fileAfter = ReadHostFile(run.MediaDir() / "setup.dat");
    return loaded;
}

// The checksum is 65535 minus the sum of the counted characters, kept to 16 bits. Here 97 + 98 +
// 99 = 294 gives 65241; the comment, the empty line and the checksum line itself add nothing. The
// old number 17 is replaced, and the rewritten file has CR LF line ends.
TEST(Checksum, AbcGives65241AndLineMovesToSecondPlace) {
    const LoadedScript loaded = RunAndReread("abc\n; note\n\nscriptchecksum \"auto_calculate_checksum\" 17\n");
    EXPECT_EQ(loaded.fileAfter, "abc\r\nscriptchecksum \"auto_calculate_checksum\" 65241\r\n; note\r\n\r\n");
    EXPECT_EQ(loaded.result.stdErr, FatalLine(1, "Unrecognized script command"));
    EXPECT_EQ(loaded.result.exitCode, 1);
}

// Characters are added as signed bytes: 0xE9 is -23, so 65535 + 23 wraps past 16 bits to 22.
// Adding it as 233 would give 65302.
TEST(Checksum, HighBytesCountAsNegative) {
    const LoadedScript loaded = RunAndReread("\xE9\nscriptchecksum 'auto_calculate_checksum'\n");
    EXPECT_EQ(loaded.fileAfter, "\xE9\r\nscriptchecksum \"auto_calculate_checksum\" 22\r\n");
    EXPECT_EQ(loaded.result.exitCode, 1);
}

// The keyword and its string match in any case and are written back in lower case. The letters of
// "exit" sum to 442, so the result is 65093, and the line moves down from first to second place.
TEST(Checksum, CommentsAndEmptyLinesDoNotCountButIndentedCommentsDo) {
    const LoadedScript plain = RunAndReread("SCRIPTCHECKSUM \"AUTO_CALCULATE_CHECKSUM\"\nexit\n;x\n\n");
    EXPECT_EQ(plain.fileAfter, "exit\r\nscriptchecksum \"auto_calculate_checksum\" 65093\r\n;x\r\n\r\n");
    EXPECT_EQ(plain.result.stdErr, "");
    EXPECT_EQ(plain.result.exitCode, 0);

    // A semicolon starts an uncounted comment only in the first column. The three characters of "
    // ;x" add 32 + 59 + 120 = 211, which lowers 65093 to 64882.
    const LoadedScript indented = RunAndReread("exit\n ;x\nscriptchecksum \"auto_calculate_checksum\"\n");
    EXPECT_EQ(indented.fileAfter, "exit\r\nscriptchecksum \"auto_calculate_checksum\" 64882\r\n ;x\r\n");
    EXPECT_EQ(indented.result.exitCode, 0);
}

// Nothing is counted, so the sum is 0. With no other line to go in front, the checksum line stays
// first and is then run as a command, which fails.
TEST(Checksum, OnlyTheChecksumLineGivesAllOnes) {
    const LoadedScript loaded = RunAndReread("scriptchecksum \"auto_calculate_checksum\"\n");
    EXPECT_EQ(loaded.fileAfter, "scriptchecksum \"auto_calculate_checksum\" 65535\r\n");
    EXPECT_EQ(loaded.result.stdErr, FatalLine(1, "Unrecognized script command"));
    EXPECT_EQ(loaded.result.exitCode, 1);
}

// The second run starts from the file the first one rewrote, so neither the moved line nor the
// stored number may influence the result.
TEST(Checksum, EveryLoadRecomputesTheSameLine) {
    EngineRun run;
    run.WriteScript("exit\nscriptchecksum \"auto_calculate_checksum\" 1\n");
    const RunResult first = run.Run({run.AllowMediaWrites()});
    const std::string afterFirst = ReadHostFile(run.MediaDir() / "setup.dat");
    const RunResult second = run.Run({run.AllowMediaWrites()});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(afterFirst, "exit\r\nscriptchecksum \"auto_calculate_checksum\" 65093\r\n");
    EXPECT_EQ(ReadHostFile(run.MediaDir() / "setup.dat"), afterFirst);
}

TEST(Checksum, CarriageReturnsAreNotCounted) {
    const LoadedScript loaded = RunAndReread("exit\r\nscriptchecksum \"auto_calculate_checksum\"\r\n");
    EXPECT_EQ(loaded.fileAfter, "exit\r\nscriptchecksum \"auto_calculate_checksum\" 65093\r\n");
    EXPECT_EQ(loaded.result.exitCode, 0);
}

// A plain number asks for no calculation, and the file keeps its bare line feeds. The number is
// not held against the sum either: two "exit" lines would give 64651, yet 12345 ends with code 0.
// The leading "exit" keeps the run from reaching the checksum line.
TEST(Checksum, StatedChecksumLeavesFileUnchanged) {
    const std::string script = "scriptchecksum 12345\nexit\n";
    const LoadedScript loaded = RunAndReread("exit\n" + script);
    EXPECT_EQ(loaded.fileAfter, "exit\n" + script);
    EXPECT_EQ(loaded.result.stdErr, "");
    EXPECT_EQ(loaded.result.exitCode, 0);
}

class ChecksumErrors : public testing::TestWithParam<ScriptCase> {};

TEST_P(ChecksumErrors, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumErrors,
    testing::Values(
        ScriptCase{
            "TwoAutomaticLines",
            Lines({"exit", "scriptchecksum \"auto_calculate_checksum\"", "scriptchecksum \"auto_calculate_checksum\""}),
            1,
            FatalLine(0, "Bad Checksum."),
            {},
            true},
        ScriptCase{"TwoStatedLines", Lines({"exit", "scriptchecksum 1", "scriptchecksum 2"}), 1,
                   FatalLine(0, "Bad Checksum.")},
        ScriptCase{"WordAfterKeyword", Lines({"exit", "scriptchecksum auto_calculate_checksum"}), 1,
                   FatalLine(0, "Bad Checksum.")},
        ScriptCase{"OtherString", Lines({"exit", "scriptchecksum \"other\""}), 1, FatalLine(0, "Bad Checksum.")},
        ScriptCase{"NothingAfterKeyword", Lines({"exit", "scriptchecksum"}), 1, FatalLine(0, "Bad Checksum.")},
        ScriptCase{"ReachedChecksumLineIsUnknownCommand", Lines({"scriptchecksum 5", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")}),
    ScriptCaseName());

// A fresh machine, a given script text; shows the run's stderr and exit code.
class LineSplitting : public testing::TestWithParam<ScriptCase> {};

TEST_P(LineSplitting, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Fills up with spaces to an exact length; a longer text would be cut.
std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    testing::Values(
        ScriptCase{
            "LineOf600IsTwoLines",
            Lines({"set A '" + std::string(504, 'a') + Padded("message \"second piece\" \"T\"", 89), "goto nowhere"}),
            1, "T: second piece\n" + FatalLine(3, "Label not found: nowhere")},
        ScriptCase{"LineOf511IsFollowedByEmptyLine", Lines({Padded("set A 'x'", 511), "goto nowhere"}), 1,
                   FatalLine(3, "Label not found: nowhere")},
        ScriptCase{"LineOf510IsOneLine", Lines({Padded("set A 'x'", 510), "goto nowhere"}), 1,
                   FatalLine(2, "Label not found: nowhere")},
        ScriptCase{"CarriageReturnLineFeedEndsLines",
                   "goto start\r\nexit\r\n:Start\r\nmessage \"reached\" \"T\"\r\nexit\r\n", 0, "T: reached\n"},
        ScriptCase{"LastLineWithoutLineFeed", "set A 1\nexit", 0, ""},
        ScriptCase{"LabelNeedsFirstColumn", Lines({"   : x", "exit"}), 1, FatalLine(1, "Unrecognized script command")}),
    ScriptCaseName());

// Without an argument the engine looks for D:\setup.dat, and the error has no line number because
// no line was read.
TEST(MissingScript, DefaultScriptMissing) {
    EngineRun run;
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "Fatal Error: Unable to load script: D:\\setup.dat\n");
    EXPECT_EQ(result.exitCode, 1);
}

// A working default script is present, so falling back to it would end with code 0 and fail the
// test.
TEST(MissingScript, NamedScriptMissing) {
    EngineRun run;
    run.WriteScript(Lines({"exit"}));
    const RunResult result = run.Run({"C:\\none\\other.dat"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "Fatal Error: Unable to load script: C:\\none\\other.dat\n");
    EXPECT_EQ(result.exitCode, 1);
}

// The script's path is part of the error text, so its "%s" must not be read as a format.
TEST(MissingScript, PercentInPathIsShownLiterally) {
    EngineRun run;
    run.WriteMediaFile("100%s/setup.dat", Lines({"goto nowhere"}));
    const RunResult result = run.Run({"D:\\100%s\\setup.dat"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "Fatal Error: D:\\100%s\\setup.dat(1) : Label not found: nowhere\n");
}

}  // namespace
}  // namespace e2e
