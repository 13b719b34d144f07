// The demo run in the Qt window (offscreen) records its answers; replayed headless on a second
// machine, the record gives the same machine.
#include "tests/demo/DemoMachine.h"

#include <gtest/gtest.h>

namespace demo::test {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kYear2000 = 946684800;

std::vector<std::string> DialogsOf(const std::string& answers) {
    std::vector<std::string> dialogs;
    for (std::size_t at = 0; (at = answers.find("dialog=", at)) != std::string::npos; at += 7) {
        dialogs.push_back(answers.substr(at + 7, answers.find('\n', at) - at - 7));
    }
    return dialogs;
}

TEST(DemoRecordReplay, RunRecordedInTheWindowReplaysHeadlessToTheSameMachine) {
    const DemoMachine inWindow;
    const fs::path record = inWindow.Root() / "recorded.ini";
    const e2e::RunResult windowRun = inWindow.Install(DemoAnswers(), true, {"--ui=gui", "--record=" + record.string()},
                                                      {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(windowRun.exitCode, 0) << windowRun.stdErr;
    const std::string recorded = e2e::ReadHostFile(record);
    EXPECT_EQ(DialogsOf(recorded),
              (std::vector<std::string>{"WELCOME", "MINI_INSTALL_OPTIONS", "CONFIRM_DEST", "MINI_INSTALL_OPTIONS",
                                        "CONFIRM_DEST", "#108", "#109", "INSTALL_COMPLETE"}));
    EXPECT_NE(recorded.find("text.1001=C:\\MORVANE\ncheck.108=1\ncheck.110=1\ncheck.112=1\ncheck.114=0\nbutton=1\n"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("text.1010=A:\\\nbutton=1\n"), std::string::npos) << recorded;

    const DemoMachine replayed;
    const e2e::RunResult replay = replayed.Install(record, true);
    ASSERT_EQ(replay.exitCode, 0) << replay.stdErr;
    EXPECT_EQ(replay.stdOut, windowRun.stdOut);
    // The same files with the same content; the files the media gave keep the media's dates,
    // the ones the run wrote the date of the run.
    const Tree replayedFiles = SnapshotTree(replayed.DriveC());
    const Tree windowFiles = SnapshotTree(inWindow.DriveC());
    ASSERT_EQ(replayedFiles.size(), windowFiles.size());
    for (const auto& [path, state] : windowFiles) {
        const auto replayedFile = replayedFiles.find(path);
        ASSERT_NE(replayedFile, replayedFiles.end()) << path;
        if (path.ends_with(".lnk")) {
            // A link holds the times of its target and the serial number of its drive.
            EXPECT_EQ(LinkInfo(replayed.DriveC() / path), LinkInfo(inWindow.DriveC() / path)) << path;
        } else {
            EXPECT_EQ(replayedFile->second.content, state.content) << path;
        }
        if (state.ModifiedSeconds() < kYear2000) {
            EXPECT_EQ(replayedFile->second.ModifiedSeconds(), state.ModifiedSeconds()) << path;
        }
    }
    EXPECT_EQ(replayed.SetupMachine("export-registry -").output, inWindow.SetupMachine("export-registry -").output);
}

}  // namespace
}  // namespace demo::test
