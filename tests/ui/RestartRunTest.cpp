// The closing dialog's "&Reboot now" run by the built setup-engine: the machine restarts
// (its pending renames carried out after the log is closed) and the engine ends with 0;
// without the right to restart nothing happens and the dialog stays.
#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using e2e::Lines;
using e2e::ReadHostFile;
using e2e::RunResult;

// The second log line is reached only when the dialog closes without a restart, so the log shows
// which way the run went.
const std::string kRestartScript = Lines({
    "logfile \"C:\\setup.log\" \"wt\"",
    "log \"before the dialog\"",
    "dialog \"TextDialog\" \"INSTALL_COMPLETE\" 0 done",
    "log \"after the dialog %DIALOGSTATUS%\"",
    "exit",
    ":done",
    "Installation complete.",
    "..",
});

// Each test starts with one pending rename and tells from the content of NET.DLL whether it was
// carried out: "old" before, "new" after.
class RestartRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        run.InitMachine();
        run.WriteScript(kRestartScript);
        run.WriteDriveCFile("MVX/NET.DLL", "old");
        run.WriteDriveCFile("MVX/NET.TMP", "new");
        // In a [Rename] entry the target stands on the left and the source on the right, so
        // NET.TMP is to replace NET.DLL.
        run.WriteDriveCFile("windows/WININIT.INI", "[Rename]\r\nC:\\MVX\\NET.DLL=C:\\MVX\\NET.TMP\r\n");
    }
    std::string Log() const { return ReadHostFile(run.DriveC() / "setup.log"); }
    std::string Library() const { return ReadHostFile(run.DriveC() / "MVX" / "NET.DLL"); }

    e2e::EngineRun run;
};

// No answers are given, and the unattended run presses button 104 by itself.
TEST_F(RestartRunTest, RebootNowRestartsTheMachineAndEndsTheRun) {
    const RunResult result = run.Run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr,
              "Dialog INSTALL_COMPLETE: 104\n"
              "The machine was restarted (1 pending rename carried out).\n");
    EXPECT_EQ(Library(), "new");
    EXPECT_FALSE(std::filesystem::exists(run.DriveC() / "MVX" / "NET.TMP"));
    EXPECT_TRUE(std::filesystem::exists(run.DriveC() / "windows" / "WININIT.BAK"));
    // Everything logged before the restart is there; no script line ran after it.
    EXPECT_EQ(Log(), "before the dialog\r\n");
}

// The message still counts one rename, but it took place in the dry run's view: on the real drive
// NET.DLL keeps its old content and NET.TMP stays.
TEST_F(RestartRunTest, ADryRunRestartsItsViewAndLeavesTheMachine) {
    const RunResult result = run.Run({"--dry-run"});
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdErr,
              "Dialog INSTALL_COMPLETE: 104\n"
              "The dry run's view of the machine was restarted (1 pending rename carried out).\n");
    EXPECT_EQ(Library(), "old");
    EXPECT_TRUE(std::filesystem::exists(run.DriveC() / "MVX" / "NET.TMP"));
}

TEST_F(RestartRunTest, ARenameThatFailsAtTheRestartEndsTheRunWithOne) {
    // Replaces the list from SetUp. The first entry's source does not exist, which gives error 2;
    // the second is still carried out. So the count is 1 and NET.DLL is new, yet the exit code is
    // 1.
    run.WriteDriveCFile("windows/WININIT.INI",
                        "[Rename]\r\nC:\\MVX\\GONE.DLL=C:\\MVX\\GONE.TMP\r\nC:\\MVX\\NET.DLL=C:\\MVX\\NET.TMP\r\n");
    const RunResult result = run.Run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr,
              "Dialog INSTALL_COMPLETE: 104\n"
              "setup-engine: cannot move \"C:\\MVX\\GONE.TMP\" to \"C:\\MVX\\GONE.DLL\" (error 2)\n"
              "The machine was restarted (1 pending rename carried out).\n");
    EXPECT_EQ(Library(), "new");
}

TEST_F(RestartRunTest, WithoutTheRightToRestartTheDialogStays) {
    const auto answers = run.Root() / "answers.ini";
    // The answers press 104 first, which has no effect under --no-restart, and then close the
    // dialog with button 1. The script therefore goes on and logs "after the dialog 1".
    e2e::WriteHostFile(answers, Lines({"[1]", "dialog=INSTALL_COMPLETE", "pressed=104", "button=1"}));
    const RunResult result = run.Run({"--no-restart", "--answers=" + answers.string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "Dialog INSTALL_COMPLETE: 1\n");
    EXPECT_EQ(Library(), "old");
    EXPECT_EQ(Log(), "before the dialog\r\nafter the dialog 1\r\n");
}

// Without an answers file there is no other button to try after 104 is refused. The run must end
// with an error that names the dialog and the button, since waiting for a user would never finish.
TEST_F(RestartRunTest, AnUnattendedRunThatCannotRestartStopsInsteadOfWaiting) {
    const RunResult result = run.Run({"--no-restart"});
    // Checked first, so that a hang is reported as such and not just as a wrong exit code.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stdErr.find("dialog \"INSTALL_COMPLETE\": its button 104 left it open"), std::string::npos)
        << result.stdErr;
    EXPECT_EQ(Library(), "old");
}

}  // namespace
}  // namespace ui
