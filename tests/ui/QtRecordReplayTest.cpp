// A run recorded in the Qt window replays headless to the same variables and files.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "e2e/EngineRun.h"
#include "engine/SetupApp.h"
#include "platform/gui/AnswersFile.h"
#include "platform/gui/Backend.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/kernel/Machine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace {

constexpr const char* kScript =
    "set MAILDIR \"C:\\MAIL\"\n"
    "dialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
    "mkdir \"%MAILDIR%\"\n"
    "message \"Mail goes to %MAILDIR%\"\n"
    "exit\n";

// Acts as a user of the window: types a new directory into the dialog, presses Enter,
// and confirms the message box.
void ActLikeAUser() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        box->defaultButton()->click();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != "Pelimar") continue;
        if (auto* edit = window->findChild<QLineEdit*>(); edit != nullptr) {
            edit->selectAll();
            QTest::keyClicks(edit, "C:\\POST");
            QTest::keyClick(edit, Qt::Key_Return);
            return;
        }
    }
}

TEST(QtRecordReplayTest, RunRecordedInTheWindowReplaysHeadless) {
    e2e::EngineRun recorded;
    recorded.WriteScript(kScript);
    const auto answers = recorded.Root() / "answers.ini";
    {
        platform::kernel::MachineOptions options;
        options.directory = recorded.MachineDir();
        options.mounts['D'] = recorded.MediaDir();
        platform::kernel::Machine::Open(options);
        int argc = 1;
        char name[] = "ui_qt_tests";
        char* argv[] = {name, nullptr};
        auto backend = platform::gui::CreateQtBackend(argc, argv);
        platform::gui::InstallBackend(backend.get());
        platform::gui::AnswersRecord record(answers);
        platform::gui::InstallAnswerRecorder(&record);
        app::SetupSubsystems subsystems;
        engine::SetupApp application({}, app::CommandTable(), subsystems);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, ActLikeAUser);
        user.start(10);
        EXPECT_EQ(application.Run(), 0);
        user.stop();
        platform::gui::InstallAnswerRecorder(nullptr);
        platform::gui::InstallBackend(nullptr);
    }
    ASSERT_TRUE(std::filesystem::is_directory(recorded.DriveC() / "POST"));
    const std::string file = e2e::ReadHostFile(answers);
    EXPECT_NE(file.find("text.130=C:\\POST"), std::string::npos) << file;

    e2e::EngineRun replayed;
    replayed.WriteScript(kScript);
    const e2e::RunResult result = replayed.Run({"--answers=" + answers.string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "Dialog PELIMAR_MAIL_DIR: 1\nSETUP: Mail goes to C:\\POST\n");
    EXPECT_TRUE(std::filesystem::is_directory(replayed.DriveC() / "POST"));
    EXPECT_FALSE(std::filesystem::exists(replayed.DriveC() / "MAIL"));
}

}  // namespace
