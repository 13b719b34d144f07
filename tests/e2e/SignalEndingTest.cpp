// A signal at any moment of a run, from the first line of main to the exit code, ends the
// engine with exit code 1 through its shut-down: never by the signal's default action. The
// engine sends itself the signal at the named moment (SETUP_TEST_SIGNAL), so every row meets
// exactly that moment.
#include "tests/support/EngineRun.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct SignalMoment {
    std::string name;
    std::string signal;
    std::string moment;
    // Whether the script has run by then: its log is complete, else it never started.
    bool scriptRan;
    // The exit code in the journal: a signal after the record ended leaves it as it was.
    int journalCode = 1;
};

void PrintTo(const SignalMoment& row, std::ostream* out) { *out << row.signal << "@" << row.moment; }

// The closing dialog's restart: the restart carries out the pending rename of NET.DLL.
const std::string kRestartScript = Lines({
    "logfile 'C:\\setup.log' 'w'",
    "log 'ran'",
    "dialog \"TextDialog\" \"INSTALL_COMPLETE\" 0 done",
    "exit",
    ":done",
    "Installation complete.",
    "..",
});

class SignalEnding : public ::testing::TestWithParam<SignalMoment> {
protected:
    void SetUp() override {
        run_.InitMachine();
        run_.WriteScript(kRestartScript);
        run_.WriteDriveCFile("MVX/NET.DLL", "old");
        run_.WriteDriveCFile("MVX/NET.TMP", "new");
        run_.WriteDriveCFile("windows/WININIT.INI", "[Rename]\r\nC:\\MVX\\NET.DLL=C:\\MVX\\NET.TMP\r\n");
    }

    // The newest run as the journal recorded it.
    std::string JournalOfLastRun() const {
        ProgramRun program{run_.Root()};
        const RunResult changes =
            RunProgram(test_support::SetupMachinePath(), {run_.MachineDir().string(), "changes", "--json"}, program);
        EXPECT_EQ(changes.exitCode, 0) << changes.stdErr;
        return changes.stdOut;
    }

    EngineRun run_;
};

TEST_P(SignalEnding, EndsWithOneThroughTheShutdown) {
    const SignalMoment& row = GetParam();
    const RunResult result = run_.Run({}, {"SETUP_TEST_SIGNAL=" + row.signal + "@" + row.moment});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0) << "ended by the signal's default action";
    EXPECT_EQ(result.exitCode, 1) << result.stdErr;
    const fs::path log = run_.DriveC() / "setup.log";
    if (row.scriptRan) {
        // The log was closed whole, and the closing steps were all carried out.
        EXPECT_EQ(ReadHostFile(log), "ran\r\n");
        EXPECT_EQ(ReadHostFile(run_.DriveC() / "MVX/NET.DLL"), "new");
    } else {
        EXPECT_FALSE(fs::exists(log));
        EXPECT_EQ(ReadHostFile(run_.DriveC() / "MVX/NET.DLL"), "old");
    }
    // The journal's record of the run has its end, with the exit code the engine gave.
    const std::string journal = JournalOfLastRun();
    EXPECT_NE(journal.find("\"exitCode\": " + std::to_string(row.journalCode) + ","), std::string::npos) << journal;
    EXPECT_EQ(journal.find("\"ended\": null"), std::string::npos) << journal;
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalEnding,
                         ::testing::Values(SignalMoment{"TermAtLaunch", "SIGTERM", "launch", false},
                                           SignalMoment{"IntAtLaunch", "SIGINT", "launch", false},
                                           SignalMoment{"TermAtStart", "SIGTERM", "start", false},
                                           SignalMoment{"IntAtStart", "SIGINT", "start", false},
                                           SignalMoment{"HupAtStart", "SIGHUP", "start", false},
                                           SignalMoment{"TermBeforeTheJournalLock", "SIGTERM", "journal-lock", false},
                                           SignalMoment{"TermBeforeTheClosingSync", "SIGTERM", "closing", true},
                                           SignalMoment{"HupBeforeTheClosingSync", "SIGHUP", "closing", true},
                                           SignalMoment{"TermBeforeTheRestart", "SIGTERM", "restart", true},
                                           SignalMoment{"TermBeforeTheJournalEnds", "SIGTERM", "journal", true},
                                           SignalMoment{"IntAfterTheHostEnded", "SIGINT", "end", true, 0}),
                         [](const ::testing::TestParamInfo<SignalMoment>& info) { return info.param.name; });

// A run that waits for the journal of its machine while another run records into it gives
// the wait up at a signal, instead of waiting on until the other run ends.
TEST(SignalWhileWaiting, ForTheJournalEndsTheWaitWithOne) {
    EngineRun run;
    run.InitMachine();
    run.WriteScript(Lines({"logfile 'C:\\setup.log' 'w'", "log 'ran'", "exit"}));
    // The lock of a run in progress, as that run's engine holds it.
    const fs::path lockPath = run.MachineDir() / "journal" / "lock";
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run.Run({}, {"SETUP_TEST_SIGNAL=SIGTERM@journal-lock"});
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(held);
    ASSERT_FALSE(result.timedOut) << "the run waited for the other run";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(result.stdErr,
              "setup-engine: waiting for another run on this machine to end\n"
              "setup-engine: gave up waiting for another run on this machine to end\n");
    EXPECT_FALSE(fs::exists(run.DriveC() / "setup.log")) << "the script never ran";
}

std::string ProgramHeaders(const std::string& program) {
    FILE* pipe = ::popen(("objdump -p '" + program + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return {};
    std::string headers;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) headers.append(buffer, got);
    return ::pclose(pipe) == 0 ? headers : std::string();
}

// Before main the dynamic loader runs, and no handler can be in place yet: setup-engine is
// linked statically and blocks the signals at once, and the engine it starts needs none of
// the window's libraries (Qt, dozens of them), which come with its module once the run shows
// a window, after the handler is in place.
TEST(SignalEnding, NoLibraryLoadsBeforeTheSignalsAreHeld) {
    const std::string launcher = ProgramHeaders(test_support::EnginePath());
    const std::string engine =
        ProgramHeaders((fs::path(test_support::EnginePath()).parent_path() / "setup-engine-run").string());
    if (launcher.empty() || engine.empty()) GTEST_SKIP() << "objdump (binutils) cannot read the programs";
    EXPECT_EQ(launcher.find("NEEDED"), std::string::npos) << launcher;
    EXPECT_NE(engine.find("NEEDED"), std::string::npos) << engine;
    EXPECT_EQ(engine.find("libQt6"), std::string::npos) << engine;
}

}  // namespace
}  // namespace e2e
