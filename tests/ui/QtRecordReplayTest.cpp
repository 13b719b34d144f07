// A run recorded in the Qt window replays headless to the same variables and files.
#include "QtWindowRun.h"
#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

// MAILDIR starts as C:\MAIL, so a POST directory appears only if the dialog's answer reached the
// variable.
constexpr const char* kRecordedScript =
    "set MAILDIR \"C:\\MAIL\"\n"
    "dialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
    "mkdir \"%MAILDIR%\"\n"
    "message \"Mail goes to %MAILDIR%\"\n"
    "exit\n";

// Acts as a user of the window: types a new directory into the dialog, presses Enter,
// and confirms the message box.
void ActLikeAUser() {
    // The message box comes first: while it is modal, the windows behind it take no input.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        box->defaultButton()->click();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != "Pelimar") continue;
        if (auto* edit = window->findChild<QLineEdit*>(); edit != nullptr) {
            edit->selectAll();
            QTest::keyClicks(edit, "C:\\POST");
            // Enter can close the dialog, so the function returns at once instead of going on
            // through a list of windows that may be out of date.
            QTest::keyClick(edit, Qt::Key_Return);
            return;
        }
    }
}

TEST(QtRecordReplayTest, RunRecordedInTheWindowReplaysHeadless) {
    e2e::EngineRun recorded;
    recorded.WriteScript(kRecordedScript);
    const auto answers = recorded.Root() / "answers.ini";
    EXPECT_EQ(ui::testing::RunInTheWindowRecording(recorded, answers, ActLikeAUser), 0);
    // Stops the test here, since a replay of a failed recording would prove nothing.
    ASSERT_TRUE(std::filesystem::is_directory(recorded.DriveC() / "POST"));
    const std::string file = e2e::ReadHostFile(answers);
    EXPECT_NE(file.find("text.130=C:\\POST"), std::string::npos) << file;

    e2e::EngineRun replayed;
    replayed.WriteScript(kRecordedScript);
    const e2e::RunResult result = replayed.Run({"--answers=" + answers.string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "Dialog PELIMAR_MAIL_DIR: 1\nSETUP: Mail goes to C:\\POST\n");
    EXPECT_TRUE(std::filesystem::is_directory(replayed.DriveC() / "POST"));
    // With MAIL absent, the replay must have used the recorded text and not the variable's initial
    // value.
    EXPECT_FALSE(std::filesystem::exists(replayed.DriveC() / "MAIL"));
}

}  // namespace
