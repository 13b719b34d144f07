// debug, log, logfile and dumpvars: the trace channels and the log file on drive C:.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Each row carries its test name, the script text, the expected exit code and the expected
// messages. The rows that never open a log file check the trace that debug bit 1 sends to standard
// error.
class Diagnostics : public testing::TestWithParam<ScriptCase> {};

TEST_P(Diagnostics, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Tracing starts with the line after "debug 1", yet "debug 0" is still traced because the old mode
// holds while its line is read. "%%" shrinks to "%" during expansion, so '100%%s' is traced as
// '100%s'. The 255 cut on fatal texts leaves out the "Fatal Error: " prefix and the final LF: the
// place and message take 35 characters, so 220 of the 300 letters stay. On debug texts the cut
// takes the line end too: the traced line keeps 7 characters plus 248 b's, the text keeps 255 b's,
// and "exit" follows with no break between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnostics,
    testing::Values(
        ScriptCase{"DebugTextWithModeZeroWritesNothing", Lines({"debug \"hello\"", "exit"}), 0, ""},
        ScriptCase{"DebugOneTracesLinesAndTexts", Lines({"debug 1", "debug \"hello\"", "set A 'x'", "exit"}), 0,
                   "debug \"hello\"\r\nhello\r\nset A 'x'\r\nexit\r\n"},
        ScriptCase{"TraceShowsExpandedLine", Lines({"set V 'val'", "debug 1", "set W '%V%'", "exit"}), 0,
                   "set W 'val'\r\nexit\r\n"},
        ScriptCase{"TraceLineIsNotAFormat", Lines({"debug 1", "set A '100%%s %%d'", "debug \"%%s\"", "exit"}), 0,
                   "set A '100%s %d'\r\ndebug \"%s\"\r\n%s\r\nexit\r\n"},
        ScriptCase{"TraceSkipsCommentsAndLabels", Lines({"debug 1", "; note", ":here", "", "exit"}), 0, "exit\r\n"},
        ScriptCase{"DebugZeroStopsTrace", Lines({"debug 1", "debug 0", "debug \"hidden\"", "exit"}), 0, "debug 0\r\n"},
        ScriptCase{"OtherBitsHaveNoEffect", Lines({"debug 4", "debug \"hidden\"", "exit"}), 0, ""},
        ScriptCase{"DebugTwoWithoutLogFileWritesNothing", Lines({"debug 2", "debug \"hidden\"", "exit"}), 0, ""},
        ScriptCase{"DebugWordIsSyntaxError", Lines({"debug on", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"DebugAloneIsSyntaxError", Lines({"debug", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"DebugExtraArgument", Lines({"debug 1 2", "exit"}), 1, FatalLine(1, "Extra characters on line")},
        ScriptCase{"LogWithoutLogFileWritesNothing", Lines({"log \"nowhere\"", "exit"}), 0, ""},
        ScriptCase{"LogNumberIsSyntaxError", Lines({"log 5", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"LogfileWordIsSyntaxError", Lines({"logfile setup.log", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"LogfileModeWordIsExtra", Lines({"logfile \"C:\\setup.log\" wt", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"LogfileOnMissingDriveIsSilent", Lines({"logfile \"Q:\\setup.log\"", "log \"x\"", "exit"}), 0, ""},
        ScriptCase{"DumpvarsWithoutDebugWritesNothing", Lines({"dumpvars", "exit"}), 0, ""},
        ScriptCase{"DumpvarsTakesNoArguments", Lines({"dumpvars now", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{
            "FatalTextCutAt255", Lines({"goto " + std::string(300, 'a'), "exit"}), 1,
            "Fatal Error: " + ("D:\\setup.dat(1) : Label not found: " + std::string(300, 'a')).substr(0, 255) + "\n"},
        ScriptCase{"DebugTextCutAt255", Lines({"debug 1", "debug \"" + std::string(300, 'b') + "\"", "exit"}), 0,
                   ("debug \"" + std::string(300, 'b') + "\"").substr(0, 255) + std::string(255, 'b') + "exit\r\n"}),
    ScriptCaseName());

// A run on a fresh machine; the log files live on drive C:.
class LogFile : public testing::Test {
protected:
    // Overwrites setup.dat and runs it on the same machine each time, so a log from one call is
    // still there for the next. The exit code is left to the caller, since some scripts are meant
    // to fail.
    RunResult RunScript(const std::vector<std::string>& lines) {
        run_.WriteScript(Lines(lines));
        RunResult result = run_.Run();
        ExpectEndedNormally(result);
        return result;
    }
    // A missing log reads as empty text here, so a test that needs to know whether the file was
    // created must ask LogExists.
    std::string Log(const std::string& name = "setup.log") const { return ReadHostFile(run_.DriveC() / name); }
    bool LogExists(const std::string& name = "setup.log") const {
        return std::filesystem::exists(run_.DriveC() / name);
    }

    // GoogleTest builds a new fixture for each test, so logs never carry over between tests, only
    // between RunScript calls inside one.
    EngineRun run_;
};

// With no mode given the log is a text file: the LF after each entry is stored as CR LF.
TEST_F(LogFile, LogLinesEndInCarriageReturnLineFeed) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\"", "log \"one\"", "log \"two words\"", "exit"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(Log(), "one\r\ntwo words\r\n");
}

TEST_F(LogFile, LogLineHasNoLengthLimit) {
    // 400 characters is well past the 255 at which debug text is cut, so a shared limit would show
    // up here.
    const std::string text(400, 'q');
    RunScript({"logfile \"C:\\setup.log\"", "log \"" + text + "\"", "exit"});
    EXPECT_EQ(Log(), text + "\r\n");
}

// Expansion turns the text into "100% %s %d" first; the log must then store it as it stands
// instead of filling in the percent signs.
TEST_F(LogFile, LogTextIsNotAFormat) {
    RunScript({"logfile \"C:\\setup.log\"", "log \"100%% %%s %%d\"", "exit"});
    EXPECT_EQ(Log(), "100% %s %d\r\n");
}

TEST_F(LogFile, ReopeningWithDefaultModeAppends) {
    // The upper-case name must reach the file that already exists. On a case-sensitive host a
    // second file would otherwise take "two", and Log() would hold only "one".
    const RunResult result =
        RunScript({"logfile \"C:\\setup.log\"", "log \"one\"", "logfile \"C:\\SETUP.LOG\"", "log \"two\"", "exit"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Log(), "one\r\ntwo\r\n");
}

// The first run creates the file with the default mode and the second opens it again with "a+t";
// both lines survive because the machine directory is kept between the runs.
TEST_F(LogFile, SecondRunAppendsWithExplicitAppendMode) {
    RunScript({"logfile \"C:\\setup.log\"", "log \"first run\"", "exit"});
    RunScript({"logfile \"C:\\setup.log\" \"a+t\"", "log \"second run\"", "exit"});
    EXPECT_EQ(Log(), "first run\r\nsecond run\r\n");
}

TEST_F(LogFile, WriteModeTruncates) {
    RunScript({"logfile \"C:\\setup.log\"", "log \"old\"", "exit"});
    RunScript({"logfile \"C:\\setup.log\" \"wt\"", "log \"new\"", "exit"});
    EXPECT_EQ(Log(), "new\r\n");
}

// "b" switches off the line end translation, so the bare LF is what the log command itself writes.
TEST_F(LogFile, BinaryModeKeepsLineFeeds) {
    RunScript({"logfile \"C:\\setup.log\" \"wb\"", "log \"one\"", "exit"});
    EXPECT_EQ(Log(), "one\n");
}

// A mode that is not understood must not even create the file, and the later log command is
// dropped without a message or a changed exit code.
TEST_F(LogFile, UnknownModeLeavesLogClosedWithoutError) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\" \"q\"", "log \"x\"", "exit"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_FALSE(LogExists());
}

// "r" opens only what exists, so the open fails and leaves no empty file behind.
TEST_F(LogFile, ReadModeOnMissingFileLeavesLogClosed) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\" \"r\"", "log \"x\"", "exit"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_FALSE(LogExists());
}

// The directory C:\nodir does not exist, so the second open fails. The first log is closed all the
// same: "lost" must not fall back into setup.log.
TEST_F(LogFile, FailedOpenClosesThePreviousLog) {
    RunScript({"logfile \"C:\\setup.log\"", "log \"kept\"", "logfile \"C:\\nodir\\x.log\"", "log \"lost\"", "exit"});
    EXPECT_EQ(Log(), "kept\r\n");
}

// Trace lines already end in CR LF, and the text mode log turns their LF into CR LF once more,
// which gives CR CR LF. The logfile and "debug 2" lines are absent because tracing was not yet on
// when they were read.
TEST_F(LogFile, DebugTwoTracesIntoLogWithDoubledCarriageReturn) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\"", "debug 2", "debug \"hello\"", "exit"});
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(Log(), "debug \"hello\"\r\r\nhello\r\r\nexit\r\r\n");
}

TEST_F(LogFile, DebugTwoInBinaryLogKeepsSingleCarriageReturn) {
    // Without translation the two sources can be told apart: the traced lines keep their own CR
    // LF, while the text from the log command ends in LF alone.
    RunScript({"logfile \"C:\\setup.log\" \"wb\"", "debug 2", "log \"plain\"", "exit"});
    EXPECT_EQ(Log(), "log \"plain\"\r\nplain\nexit\r\n");
}

// The mode is a set of bits: 3 is 1 (standard error) plus 2 (log file). The same trace therefore
// ends in CR LF on one channel and CR CR LF in the text mode log.
TEST_F(LogFile, DebugThreeTracesToBothChannels) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\"", "debug 3", "set A 1", "exit"});
    EXPECT_EQ(result.stdErr, "set A 1\r\nexit\r\n");
    EXPECT_EQ(Log(), "set A 1\r\r\nexit\r\r\n");
}

// The missing label ends the run with code 1, and the entry written before it must still reach the
// disk.
TEST_F(LogFile, FatalErrorStillLeavesTheLogWritten) {
    const RunResult result = RunScript({"logfile \"C:\\setup.log\"", "log \"before\"", "goto nowhere"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Log(), "before\r\n");
}

TEST(DumpVars, WritesFramedNameValueLines) {
    EngineRun run;
    run.WriteScript(Lines({"set myVar 'some value'", "debug 1", "dumpvars", "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    const std::string begin = "dumpvars\r\n----------- Begin Var Dump ------------\r\n";
    const std::string end = "------------ End Var Dump -------------\r\nexit\r\n";
    // Keeps the frame's two halves from overlapping and the subtraction below from wrapping around
    // when the output is too short.
    ASSERT_GE(result.stdErr.size(), begin.size() + end.size());
    EXPECT_EQ(result.stdErr.substr(0, begin.size()), begin);
    EXPECT_EQ(result.stdErr.substr(result.stdErr.size() - end.size()), end);
    // The CR LF on both sides ties the match to a whole line, so a longer name that merely ends in
    // MYVAR cannot satisfy it. Only these entries and the frame are pinned; the other variables in
    // the dump may vary.
    EXPECT_NE(result.stdErr.find("\r\nMYVAR=some value\r\n"), std::string::npos);
    EXPECT_NE(result.stdErr.find("\r\nINSTNAME=SETUP\r\n"), std::string::npos);
    EXPECT_NE(result.stdErr.find("\r\nINSTDIR=D:\r\n"), std::string::npos);
    // The script set "myVar", but names are kept in upper case, so the spelling of the script must
    // not appear as an entry.
    EXPECT_EQ(result.stdErr.find("myVar="), std::string::npos);
}

}  // namespace
}  // namespace e2e
