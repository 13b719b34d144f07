// writefile through the built setup-engine: the block, its modes and its errors.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs short setup scripts through the engine and checks what they leave on drive C, what they
// print as errors and how they exit. Tests hand their lines to RunLines, which writes the script
// and runs it; RunClean builds on it for scripts that must succeed. Both work on the one run_,
// whose machine SetUp prepares first, and ReadC reads the results back from it. The parameterised
// fixtures derived from this class cover the open modes and the failures to open.
class WriteFileCommand : public testing::Test {
protected:
    void SetUp() override { run_.InitMachine(); }

    // The exit code is left to the caller, because scripts that stop with a fatal error and exit
    // code 1 come through here too.
    RunResult RunLines(const std::vector<std::string>& lines) {
        run_.WriteScript(Lines(lines));
        RunResult result = run_.Run();
        ExpectEndedNormally(result);
        return result;
    }
    // Taken by value because "exit" is appended. A block left open in the lines would swallow that
    // "exit" as text, and the run would end with exit code 1.
    void RunClean(std::vector<std::string> lines) {
        lines.push_back("exit");
        const RunResult result = RunLines(lines);
        EXPECT_EQ(result.stdErr, "");
        EXPECT_EQ(result.exitCode, 0);
    }
    std::string ReadC(const std::string& relative) const { return ReadHostFile(run_.DriveC() / relative); }
    static ino_t Inode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_ino;
    }

    EngineRun run_;
};

TEST_F(WriteFileCommand, BlockLinesAreSubstitutedAndNotRun) {
    RunClean({"set NAME 'World'", "writefile 'C:\\new\\dir\\out.txt'", "hello %NAME%", "exit", "%%..", "%%", "%%%%keep",
              "", "..", "set AFTER 'yes'", "writefile 'C:\\after.txt'", "%AFTER%", ".."});
    // Six block lines give five lines of output: "%%.." comes out as ".." without closing the
    // block, "%%%%keep" as "%keep", the empty line as a bare CR LF, and the lone "%%" leaves no
    // line.
    EXPECT_EQ(ReadC("new/dir/out.txt"), "hello World\r\nexit\r\n..\r\n%keep\r\n\r\n");
    EXPECT_EQ(ReadC("after.txt"), "yes\r\n");
}

TEST_F(WriteFileCommand, BlockWithoutEndTakesTheRestOfTheScript) {
    const RunResult result = RunLines({"writefile 'C:\\out.txt'", "one", "exit"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, FatalLine(3, "Unexpected end of file on script"));
    EXPECT_EQ(ReadC("out.txt"), "one\r\nexit\r\n");
}

struct ModeCase {
    const char* name;
    const char* mode;
    const char* content;
};

class WriteFileMode : public WriteFileCommand, public testing::WithParamInterface<ModeCase> {};

TEST_P(WriteFileMode, DoesWhatTheOpenModeSays) {
    const ModeCase& c = GetParam();
    run_.WriteDriveCFile("f.txt", "old line 1\r\nold line 2\r\n");
    const ino_t before = Inode(run_.DriveC() / "f.txt");
    RunClean({std::string("writefile 'C:\\f.txt' '") + c.mode + "'", "new", ".."});
    EXPECT_EQ(ReadC("f.txt"), c.content);
    // A changed file is a new one put in the old one's place, never the old one rewritten.
    EXPECT_EQ(Inode(run_.DriveC() / "f.txt") == before, c.mode == std::string("r"));
}

// "r+" overwrites from the start without cutting the file: "new" with CR LF is five bytes and
// covers "old l", so "ine 1" remains. The modes with "b" end the line with LF alone, and "r" drops
// the block without an error.
INSTANTIATE_TEST_SUITE_P(Modes, WriteFileMode,
                         testing::Values(ModeCase{"Write", "w", "new\r\n"}, ModeCase{"WriteText", "wt", "new\r\n"},
                                         ModeCase{"WriteBinary", "wb", "new\n"},
                                         ModeCase{"Append", "a", "old line 1\r\nold line 2\r\nnew\r\n"},
                                         ModeCase{"AppendBinary", "ab+", "old line 1\r\nold line 2\r\nnew\n"},
                                         ModeCase{"Update", "r+", "new\r\nine 1\r\nold line 2\r\n"},
                                         ModeCase{"ReadOnly", "r", "old line 1\r\nold line 2\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenErrorCase {
    const char* name;
    std::vector<std::string> lines;
    // The path as the message prints it, with backslashes: 'C:/dir' is reported as C:\dir.
    const char* shownPath;
};

class WriteFileOpenError : public WriteFileCommand, public testing::WithParamInterface<OpenErrorCase> {};

TEST_P(WriteFileOpenError, EndsTheRunAndWritesNothing) {
    const OpenErrorCase& c = GetParam();
    fs::create_directories(run_.DriveC() / "dir");
    run_.WriteDriveCFile("keep.txt", "old\r\n");
    const RunResult result = RunLines(c.lines);
    // Each script has an "exit" after its block, so exit code 1 means the run stopped at the
    // writefile line.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, FatalLine(1, std::string("Error opening destination file:  ") + c.shownPath));
    EXPECT_EQ(ReadC("keep.txt"), "old\r\n");
    EXPECT_TRUE(fs::is_directory(run_.DriveC() / "dir"));
    EXPECT_FALSE(fs::exists(run_.DriveC() / "missing.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFileOpenError,
    testing::Values(
        OpenErrorCase{"Directory", {"writefile 'C:/dir'", "x", "..", "exit"}, "C:\\dir"},
        OpenErrorCase{"UnknownMode", {"writefile 'C:\\keep.txt' 'wz'", "x", "..", "exit"}, "C:\\keep.txt"},
        OpenErrorCase{"EmptyMode", {"writefile 'C:\\keep.txt' ''", "x", "..", "exit"}, "C:\\keep.txt"},
        OpenErrorCase{"UpdateNeedsTheFile", {"writefile 'C:\\missing.txt' 'r+'", "x", "..", "exit"}, "C:\\missing.txt"},
        OpenErrorCase{"ReadNeedsTheFile", {"writefile 'C:\\missing.txt' 'r'", "x", "..", "exit"}, "C:\\missing.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteFileCommand, PathMustBeAString) {
    const RunResult result = RunLines({"writefile out", "..", "exit"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, FatalLine(1, "Syntax error"));
}

}  // namespace
}  // namespace e2e
