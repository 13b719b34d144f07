// spawn and winexec through the built setup-engine: SPAWNSTATUS, waiting, the runner of
// Windows programs, and command lines that no shell ever sees.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Records its arguments, one "[...]" line each, in out.txt of the current directory (D:\).
constexpr const char* kRecorder = "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> out.txt\n";

// Puts small shell programs on the media, runs a script that starts them, and then compares what
// they recorded with what was expected. GoogleTest builds a new fixture for each test, so the
// files of one test do not reach the next.
class LaunchCommands : public testing::Test {
protected:
    void WriteProgram(const std::string& relative, const std::string& content) {
        run_.WriteMediaFile(relative, content);
        // Without the execute permission the engine refuses the program; the AccessDenied case
        // below relies on that by writing its file directly.
        fs::permissions(run_.MediaDir() / relative, fs::perms::owner_all, fs::perm_options::add);
    }
    // The programs record into their own directory on the media, which a confined run
    // grants only on request.
    RunResult Run(std::vector<std::string> arguments = {}, const std::vector<std::string>& environment = {}) {
        arguments.push_back(run_.AllowMediaWrites());
        return run_.Run(arguments, environment);
    }
    // Runs the lines and then writes SPAWNSTATUS to C:\status.txt before the exit.
    RunResult RunWithStatus(std::vector<std::string> lines, const std::vector<std::string>& arguments = {}) {
        // The ".." line closes the text that writefile takes. With 'wb' the lines end in a bare
        // newline, which is why the expected status texts end in "\n" and not "\r\n".
        lines.insert(lines.end(), {"writefile 'C:\\status.txt' 'wb'", "%SPAWNSTATUS%", "..", "exit"});
        run_.WriteScript(Lines(lines));
        RunResult result = Run(arguments);
        // The run is checked here, so callers go on to the status knowing that the script reached
        // its end.
        ExpectEndedNormally(result);
        return result;
    }
    std::string Status() const { return ReadHostFile(run_.DriveC() / "status.txt"); }
    std::string Recorded() const { return ReadHostFile(run_.MediaDir() / "out.txt"); }

    EngineRun run_;
};

TEST_F(LaunchCommands, SpawnWaitsAndPassesTheArgumentsAsWindowsCutsThem) {
    // The exit code 5 differs from both possible statuses of interest, 0 and the preset 99, so a
    // status taken from the program would show.
    WriteProgram("tools/record.sh", std::string(kRecorder) + "exit 5\n");
    // Presetting 99 proves that spawn itself writes the 0. After C++ unescaping the last argument
    // reads a\"b, which the Windows rules turn into a"b.
    const RunResult result = RunWithStatus({"set SPAWNSTATUS 99", "spawn 'tools\\record.sh one \"two words\" a\\\"b'"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    // The program's exit code is not read: a started program is status 0.
    EXPECT_EQ(Status(), "0\n");
    // The record is read at once, without polling, because spawn returns only after the program
    // has ended.
    EXPECT_EQ(Recorded(), "[one]\n[two words]\n[a\"b]\n");
}

TEST_F(LaunchCommands, NoShellSeesTheCommandLine) {
    WriteProgram("record.sh", kRecorder);
    // A shell would expand ${IFS} to a blank, so these words would run touch although the command
    // line has no blank inside them.
    RunWithStatus(
        {"spawn 'D:\\record.sh a;touch${IFS}pwned $(touch${IFS}pwned) `touch pwned` | tee pwned > pwned & x'"});
    EXPECT_EQ(Status(), "0\n");
    // The line is cut at blanks only; pipes, redirections, backquotes and the ampersand arrive as
    // ordinary arguments.
    EXPECT_EQ(Recorded(),
              "[a;touch${IFS}pwned]\n[$(touch${IFS}pwned)]\n[`touch]\n[pwned`]\n[|]\n[tee]\n[pwned]\n"
              "[>]\n[pwned]\n[&]\n[x]\n");
    // Had a shell run any of the commands, the file would have appeared in the current directory,
    // which is the media directory.
    EXPECT_FALSE(fs::exists(run_.MediaDir() / "pwned"));
}

TEST_F(LaunchCommands, HostAndExportedVariablesReachTheProgram) {
    // The host's PATH finds mv; the Windows PATH comes as WINEPATH; TEMP stays the host's.
    WriteProgram("env.sh",
                 "#!/bin/sh\nmv a.txt b.txt && printf '%s|%s|%s|%s\\n' \"$MVDIR\" \"$HOST_ONLY\" \"$WINEPATH\" "
                 "\"${TEMP-unset}\" > out.txt\n");
    // The program records only if its mv succeeds, so this file has to exist first.
    run_.WriteMediaFile("a.txt", "x");
    run_.WriteScript(Lines({"set MVDIR 'C:\\MV'", "searchenv FOUND 'none.txt' MVDIR", "spawn 'env.sh'", "exit"}));
    const RunResult result = Run({}, {"HOST_ONLY=from the host", "TEMP=/tmp/host"});
    ExpectEndedNormally(result);
    // The fields follow the printf in env.sh. A missing TEMP would print "unset", so the last
    // field shows that the host's value was passed on.
    EXPECT_EQ(Recorded(), "C:\\MV|from the host|C:\\WINDOWS;C:\\WINDOWS\\COMMAND|/tmp/host\n");
    EXPECT_TRUE(fs::exists(run_.MediaDir() / "b.txt"));
}

TEST_F(LaunchCommands, ScriptsSeeHostVariablesAndWindowsValues) {
    run_.WriteScript(Lines({"writefile 'C:\\vars.txt' 'wb'", "%HOST_ONLY%|%PATH%|%TEMP%", "..", "exit"}));
    const RunResult result = Run({}, {"HOST_ONLY=from the host", "TEMP=/tmp/host"});
    ExpectEndedNormally(result);
    // For a script the Windows values of PATH and TEMP hide the host's, although a started program
    // sees the host's TEMP; a name that only the host sets comes through unchanged.
    EXPECT_EQ(ReadHostFile(run_.DriveC() / "vars.txt"),
              "from the host|C:\\WINDOWS;C:\\WINDOWS\\COMMAND|C:\\WINDOWS\\TEMP\n");
}

struct StatusCase {
    const char* name;
    std::string commandLine;
    std::string status;
};

// LaunchCommands is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SpawnStatus : public LaunchCommands, public testing::WithParamInterface<StatusCase> {};

TEST_P(SpawnStatus, IsTheSystemsErrorAndTheScriptGoesOn) {
    // The files are written for every case, and the command line picks the one that matters.
    run_.WriteMediaFile("text.exe", "plain text");
    run_.WriteMediaFile("win.exe", "MZ\x90");
    // Written without WriteProgram, so it lacks the execute permission and gives status 5 despite
    // its valid first line.
    run_.WriteMediaFile("noexec.sh", "#!/bin/sh\n");
    const RunResult result = RunWithStatus({"spawn '" + GetParam().commandLine + "'"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(Status(), GetParam().status + "\n");
}

// A missing file gives 2 and a missing directory 3. "win" is found as win.exe without its
// extension being typed, and ends in 193 like the plain text file because no runner is set.
INSTANTIATE_TEST_SUITE_P(Errors, SpawnStatus,
                         testing::Values(StatusCase{"FileNotFound", "nosuch.exe /x", "2"},
                                         StatusCase{"PathNotFound", "C:\\nodir\\setup.exe", "3"},
                                         StatusCase{"AccessDenied", "noexec.sh", "5"},
                                         StatusCase{"NotAProgram", "text.exe", "193"},
                                         StatusCase{"WindowsProgramWithoutRunner", "win", "193"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchCommands, WindowsProgramsRunThroughTheRunner) {
    // A recorder takes the runner's place, so the test sees the exact arguments a real runner
    // would get.
    WriteProgram("runner/wine", kRecorder);
    run_.WriteMediaFile("SETUPHLP.EXE", "MZ\x90");
    const std::string runner = (run_.MediaDir() / "runner" / "wine").string();
    // The option is one host argument, yet its value is cut at the blank: the path is the program
    // to run and --verbose becomes its first argument.
    const RunResult result =
        RunWithStatus({"spawn 'setuphlp /s \"C:\\Program Files\"'", "winexec 'D:\\SETUPHLP.EXE -q'"},
                      {"--exe-runner=" + runner + " --verbose"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(Status(), "0\n");
    // The runner gets the host path with the spelling on disk, although the script wrote
    // "setuphlp" without an extension.
    const std::string program = "[" + (run_.MediaDir() / "SETUPHLP.EXE").string() + "]\n";
    // winexec does not wait: its record may come a moment later.
    std::string recorded;
    // Waits up to 500 * 10 ms, about five seconds. "-q" is the last argument recorded, so once it
    // is there the whole record is.
    for (int attempt = 0; attempt < 500; ++attempt) {
        recorded = Recorded();
        if (recorded.find("[-q]") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The recorder appends, so both runs are in one file; spawn waited, which puts its lines
    // first.
    EXPECT_EQ(recorded, "[--verbose]\n" + program + "[/s]\n[C:\\Program Files]\n[--verbose]\n" + program + "[-q]\n");
}

TEST_F(LaunchCommands, NowaitReturnsAtOnce) {
    // The program waits for a file that only the script writes after spawn returns.
    WriteProgram("waiter.sh",
                 "#!/bin/sh\ni=0\nwhile [ ! -e go ] && [ $i -lt 1000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n"
                 "[ -e go ] && printf done > waited.txt\n");
    // If spawn waited, the program would give up after 1000 rounds of 0.01 seconds without seeing
    // "go", and waited.txt would never be written. The mixed case shows that the word nowait is
    // taken in any spelling.
    const RunResult result = RunWithStatus({"spawn NoWait 'waiter.sh'", "writefile 'D:\\go'", ".."});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Status(), "0\n");
    std::string waited;
    // Polls for up to about ten seconds, because the program may still be running when the engine
    // has ended.
    for (int attempt = 0; attempt < 1000 && waited.empty(); ++attempt) {
        waited = ReadHostFile(run_.MediaDir() / "waited.txt");
        if (waited.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(waited, "done");
}

TEST_F(LaunchCommands, WinExecTurnsForwardSlashesIntoBackslashes) {
    WriteProgram("record.sh", kRecorder);
    // The change covers the whole command line, quoted parts and switches included: "/opt" arrives
    // as "\opt", and the two slashes of "a//b" become one backslash.
    run_.WriteScript(Lines({"winexec 'D:/record.sh /opt a//b \"C:/x y\"'", "exit"}));
    const RunResult result = Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    std::string recorded;
    for (int attempt = 0; attempt < 500 && recorded.empty(); ++attempt) {
        recorded = Recorded();
        if (recorded.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(recorded, "[\\opt]\n[a\\b]\n[C:\\x y]\n");
}

TEST_F(LaunchCommands, WinExecFailureEndsTheRun) {
    run_.WriteMediaFile("win.exe", "MZ\x90");
    // Unlike spawn, a failing winexec is fatal and sets no status. A Windows program without a
    // runner is error 11 here, where spawn reports 193.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"winexec 'nosuch.exe'", "WinExec error 2"},
        {"winexec 'C:\\nodir\\x.exe' 1", "WinExec error 3"},
        {"winexec 'win.exe'", "WinExec error 11"},
    };
    for (const auto& [line, error] : cases) {
        run_.WriteScript(Lines({line, "exit"}));
        const RunResult result = Run();
        EXPECT_EQ(result.exitCode, 1) << line;
        EXPECT_EQ(result.stdErr, FatalLine(1, error)) << line;
    }
}

TEST_F(LaunchCommands, HostOptionsNeedTheirForm) {
    run_.WriteScript("exit\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--exe-runner=", "setup-engine: option --exe-runner needs a value\n"},
        {"--exe-runner", "setup-engine: option --exe-runner needs a value\n"},
        {"--no-progman=yes", "setup-engine: option --no-progman takes no value\n"},
    };
    // Run appends another argument after the option, so the bare "--exe-runner" also shows that
    // the next argument is not taken as its value. Bad host options exit with 2, errors in a
    // script with 1.
    for (const auto& [option, message] : cases) {
        const RunResult result = Run({option});
        EXPECT_EQ(result.exitCode, 2) << option;
        EXPECT_EQ(result.stdErr, message) << option;
    }
}

TEST_F(LaunchCommands, SyntaxErrors) {
    // "wait" is not a keyword, "nowait" alone lacks its command line, and a number or a bare word
    // is no substitute for a quoted string.
    for (const char* line : {"spawn", "spawn wait 'x.exe'", "spawn nowait", "spawn 5", "spawn nowait x", "winexec",
                             "winexec 5", "winexec x"}) {
        run_.WriteScript(Lines({line, "exit"}));
        const RunResult result = Run();
        EXPECT_EQ(result.exitCode, 1) << line;
        EXPECT_EQ(result.stdErr, FatalLine(1, "Syntax error")) << line;
    }
}

}  // namespace
}  // namespace e2e
