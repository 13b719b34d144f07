// Scripts are outside input: garbage, huge lines, deep nesting and escapes must end
// in the fatal path or run as documented, never crash, hang or write outside the machine.
#include "tests/support/ProgramPaths.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Sends the result through ExpectEndedNormally first, so a test that calls this needs to check
// just the outcome it is about.
RunResult RunScript(EngineRun& run, const std::string& script) {
    run.WriteScript(script);
    RunResult result = run.Run();
    ExpectEndedNormally(result);
    return result;
}

// The generator is seeded with a fixed number, so a failing case comes back with the same bytes on
// the next run. Without withNul the range starts at 1.
std::string RandomBytes(unsigned seed, std::size_t size, bool withNul) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(withNul ? 0 : 1, 255);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>(byte(generator)));
    }
    return bytes;
}

class BinaryGarbage : public testing::TestWithParam<unsigned> {};

TEST_P(BinaryGarbage, EndsInTheFatalPath) {
    EngineRun run;
    // Even seeds allow NUL bytes and odd ones do not, so the four seeds give two cases of each
    // kind.
    const RunResult result = RunScript(run, RandomBytes(GetParam(), 64 * 1024, GetParam() % 2 == 0));
    EXPECT_EQ(result.exitCode, 1);
    // rfind from position 0 can match at the very start alone, so nothing may be printed before
    // the fatal line.
    EXPECT_EQ(result.stdErr.rfind("Fatal Error: ", 0), 0u) << result.stdErr.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BinaryGarbage, testing::Values(1u, 2u, 3u, 4u));

TEST(BadInput, NulByteInsideALineDoesNotCrash) {
    EngineRun run;
    // The length is given because a plain literal would end at the NUL: 11 characters with the
    // quotes and the NUL, a line feed, then exit and its line feed make 17.
    const RunResult result = RunScript(run, std::string("set A 'x\0y'\nexit\n", 17));
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.exitCode;
}

TEST(BadInput, LineOf100KilobytesIsCutIntoPieces) {
    EngineRun run;
    const RunResult result = RunScript(run, "set A '" + std::string(100 * 1024, 'x') + "'\nexit\n");
    EXPECT_EQ(result.stdErr, FatalLine(2, "Unrecognized script command"));
    EXPECT_EQ(result.exitCode, 1);
}

TEST(BadInput, LineOf100KilobytesOfBlanksIsSkipped) {
    EngineRun run;
    // Here the pieces are blank, so cutting the line does no harm and exit is still reached.
    const RunResult result = RunScript(run, std::string(100 * 1024, ' ') + "\nexit\n");
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(BadInput, HugeValueBuiltFromVariables) {
    EngineRun run;
    std::vector<std::string> lines = {"set A '" + std::string(400, 'v') + "'"};
    for (int i = 0; i < 12; ++i) {
        // Each pass doubles the value: 400 characters become 800, and after 12 passes 400 * 4096 =
        // 1,638,400.
        lines.push_back("set A '%A%%A%'");
    }
    lines.push_back("logfile \"C:\\big.log\" \"wb\"");
    lines.push_back("log \"%A%\"");
    lines.push_back("exit");
    const RunResult result = RunScript(run, Lines(lines));
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(result.exitCode, 0);
    // The log was opened with "wb", so its line ends in a bare line feed, not in CR LF as with
    // "wt".
    EXPECT_EQ(ReadHostFile(run.DriveC() / "big.log"), std::string(400 * 4096, 'v') + "\n");
}

TEST(BadInput, UnmatchedQuotesRunToLineEnd) {
    EngineRun run;
    // An open quote takes the rest of its line, so A is x and B is y. A quote of the other kind
    // inside a pair is plain text, as the last message shows.
    const RunResult result =
        RunScript(run, Lines({"set A \"x", "set B 'y", "message \"%A%|%B%\" \"T", "message '\"' \"'\"", "exit"}));
    EXPECT_EQ(result.stdErr, "T: x|y\n': \"\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(BadInput, HundredThousandNestedCalls) {
    EngineRun run;
    // The condition compares COUNT with 100000, so deeper calls itself while COUNT is lower. The
    // message follows the first call, so it appears just when the 100,000 calls have all returned.
    const RunResult result =
        RunScript(run, Lines({"set COUNT 0", "call deeper", "message \"%COUNT%\" \"T\"", "exit", ":deeper",
                              "eval COUNT COUNT 1 +", "if 100000 COUNT < then call deeper", "return"}));
    EXPECT_EQ(result.stdErr, "T: 100000\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(BadInput, CallsWithoutReturnPileUp) {
    EngineRun run;
    // The first pass needs no call, so 99,999 calls are still open when COUNT reaches 100000 and
    // exit ends the run.
    const RunResult result = RunScript(
        run, Lines({"set COUNT 0", ":again", "eval COUNT COUNT 1 +", "if 100000 COUNT >= then exit", "call again"}));
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(BadInput, PathologicalWildcardEnds) {
    EngineRun run;
    std::string pattern;
    for (int i = 0; i < 30; ++i) {
        pattern += "*a";
    }
    // The text has no b, so the match must fail, but a matcher that retries each star against each
    // position would try far too many ways to finish. The message stands on the next line, so it
    // also shows that this line's exit was not taken.
    const RunResult result = RunScript(run, Lines({"ifnpat '" + std::string(300, 'a') + "' '" + pattern + "*b' exit",
                                                   "message \"no match\" \"T\"", "exit"}));
    EXPECT_EQ(result.stdErr, "T: no match\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(BadInput, EndlessGotoLoopEndsOnInterrupt) {
    EngineRun run;
    // The script never ends by itself, so it is written here and run by RunInterrupted instead of
    // RunScript.
    run.WriteScript(Lines({":loop", "goto loop"}));
    const RunResult result = run.RunInterrupted({}, 300);
    EXPECT_FALSE(result.timedOut) << "an endless script loop could not be interrupted";
    EXPECT_EQ(result.exitCode, 1) << "the interrupt ends the run through its shutdown";
}

TEST(BadInput, WritesThroughAHardLinkLeaveTheOtherNameAlone) {
    struct Case {
        const char* mode;
        const char* inside;
    };
    // Both names share one file until the engine writes, so a write in place would change
    // outside.txt as well. "at" must still carry the old line over. With "r+t" the new line
    // replaces the old one exactly, as both are five bytes long.
    for (const Case& c : {Case{"at", "old\r\nnew\r\n"}, Case{"wt", "new\r\n"}, Case{"r+t", "new\r\n"}}) {
        SCOPED_TRACE(c.mode);
        EngineRun run;
        // Drive C: has to exist before the link can be made in it.
        run.InitMachine();
        const fs::path outside = run.Root() / "outside.txt";
        WriteHostFile(outside, "old\r\n");
        ASSERT_EQ(::link(outside.c_str(), (run.DriveC() / "log.txt").c_str()), 0);
        const RunResult result = RunScript(run, Lines({"logfile 'C:\\log.txt' '" + std::string(c.mode) + "'",
                                                       "log 'new'", "logfile 'C:\\other.txt'", "exit"}));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(ReadHostFile(outside), "old\r\n");
        EXPECT_EQ(ReadHostFile(run.DriveC() / "log.txt"), c.inside);
    }
}

TEST(BadInput, RunningOutOfMemoryEndsWithOneLine) {
    EngineRun run;
    // A script larger than the memory the engine may have.
    {
        // The script is streamed to disk, not built in memory first, and the end of the block
        // closes it before the engine starts. A line is 403 bytes, so 400,000 of them make about
        // 161 MB.
        std::ofstream script(run.MediaDir() / "setup.dat", std::ios::binary);
        const std::string line = "; " + std::string(400, 'x') + "\n";
        for (int i = 0; i < 400000; ++i) script << line;
        script << "exit\n";
    }
    // ulimit -v counts KiB of address space, which the script shares with the program and its
    // libraries. It binds this shell alone, not the test. exec puts the engine in the shell's
    // place, so a signal that kills it reaches the status below and is not turned into an exit
    // code.
    const std::string command = "ulimit -v 200000 && exec \"" + test_support::EnginePath() + "\" --machine=\"" +
                                run.MachineDir().string() + "\" --media=\"" + run.MediaDir().string() +
                                "\" --ui=headless 2> \"" + (run.Root() / "err.txt").string() + "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the engine died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadHostFile(run.Root() / "err.txt"), "setup-engine: out of memory\n");
}

TEST(BadInput, ConditionsNestedBeyondAnyRealScriptEndAsAScriptError) {
    EngineRun run;
    // 200,000 nested conditions from a few short lines.
    std::string level = "set L1 \"";
    for (int i = 0; i < 10; ++i) level += "if 1 then ";
    // The script sees two backslashes after C:, and the log is still expected at the root of the
    // drive.
    std::vector<std::string> lines = {level + "\"", "logfile 'C:\\\\run.log' 'wt'", "log 'before'"};
    // Each level repeats the one before it ten times: L1 holds 10 conditions, L2 100, L3 1,000 and
    // L4 10,000. Twenty times L4 then gives the 200,000.
    for (int n = 2; n <= 4; ++n) {
        std::string times;
        for (int i = 0; i < 10; ++i) times += "%L" + std::to_string(n - 1) + "%";
        lines.push_back("set L" + std::to_string(n) + " \"" + times + "\"");
    }
    std::string deep;
    for (int i = 0; i < 20; ++i) deep += "%L4%";
    lines.push_back(deep + " message 'deep'");
    lines.push_back("exit");
    const RunResult result = RunScript(run, Lines(lines));
    EXPECT_EQ(result.signal, 0) << "the run crashed";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, "Fatal Error: D:\\setup.dat(7) : Expression stack overflow\n");
    // What was logged before the error must still reach the file.
    EXPECT_EQ(ReadHostFile(run.DriveC() / "run.log"), "before\r\n");
}

TEST(BadInput, HostAbsolutePathIsNotAHostPath) {
    EngineRun run;
    const fs::path outside = run.Root() / "outside.log";
    // The script names real host paths under the run's directory. None may appear there, and the
    // exit code of 0 shows that such a path does not end the script either.
    const RunResult result =
        RunScript(run, Lines({"logfile \"" + outside.string() + "\" \"wt\"", "log \"x\"",
                              "mkdir '" + (run.Root() / "outdir").string() + "'",
                              "rename 'D:\\setup.dat' '" + (run.Root() / "moved").string() + "'", "exit"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(run.Root() / "moved"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(run.Root() / "outdir"));
}

TEST(BadInput, ClimbingAboveTheRootStaysOnTheDrive) {
    EngineRun run;
    // Steps above the root are dropped, so the path means C:\escape.log; the checks look for the
    // file there and in two host directories it could have climbed to.
    const RunResult result =
        RunScript(run, Lines({"logfile \"C:\\..\\..\\..\\escape.log\" \"wt\"", "log \"x\"", "exit"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(run.MachineDir() / "escape.log"));
    EXPECT_FALSE(fs::exists(run.Root() / "escape.log"));
    EXPECT_EQ(ReadHostFile(run.DriveC() / "escape.log"), "x\r\n");
}

TEST(BadInput, LinkLeadingOutOfTheDriveIsNotFollowedToWrite) {
    EngineRun run;
    fs::create_directories(run.Root() / "outside");
    // The media directory is drive D:, so the script sees the link as a plain directory, D:\out.
    fs::create_directory_symlink(run.Root() / "outside", run.MediaDir() / "out");
    const RunResult result =
        RunScript(run, Lines({"logfile \"D:\\out\\x.log\" \"wt\"", "log \"x\"", "mkdir 'D:\\out\\newdir'", "exit"}));
    // The refused log and mkdir do not end the script.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(run.Root() / "outside/x.log"));
    EXPECT_FALSE(fs::exists(run.Root() / "outside/newdir"));
}

TEST(BadInput, DeltreeOfTheDriveRootStaysOnTheDrive) {
    EngineRun run;
    WriteHostFile(run.Root() / "outside/keep.txt", "precious");
    // C:\.. means the root of C: itself, so the deletion may empty that drive but must not reach
    // its surroundings. The checks below look at a host directory beside the machine, the media
    // and the machine's own dosdevices.
    const RunResult result = RunScript(run, Lines({"deltree 'C:\\..'", "exit"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadHostFile(run.Root() / "outside/keep.txt"), "precious");
    EXPECT_TRUE(fs::exists(run.MediaDir() / "setup.dat"));
    EXPECT_TRUE(fs::exists(run.MachineDir() / "dosdevices"));
}

}  // namespace
}  // namespace e2e
