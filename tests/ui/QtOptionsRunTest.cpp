// The installation dialogs worked in the Qt window as a user works them (typing, clicks on
// check boxes and buttons, Back), recorded, then replayed headless to the same result.
#include "QtWindowRun.h"
#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

// Back on the confirmation leaves status 7, and the ifeq line then jumps to :options, so the
// options dialog opens a second time. The mkdir line puts the final CORE and TOOLS values into the
// directory name, so one path shows both choices: with Tools unchecked it is core-yes-tools-no.
constexpr const char* kOptionsScript =
    "set VOL_NAME \"MINI\"\n"
    "set PRODUCT \"Morvane\"\n"
    "dialog \"TextDialog\" \"WELCOME\" welcome\n"
    ":options\n"
    "dialog \"DestinationDirectories\" \"MINI_INSTALL_OPTIONS\"\n"
    "dialog \"ConfirmDestination\" \"CONFIRM_DEST\"\n"
    "ifeq \"%DIALOGSTATUS%\" \"7\" goto options\n"
    "mkdir \"%DST%\\core-%CORE%-tools-%TOOLS%\"\n"
    "dialog \"TextDialog\" \"INSTALL_COMPLETE\" done\n"
    "exit\n"
    ":welcome\n"
    "Welcome to %PRODUCT%.\n"
    "..\n"
    ":done\n"
    "Installed.\n"
    "..\n";

// Both options end in yes, so a "no" in the directory name can come only from the user's click.
constexpr const char* kInstallInfo =
    "[MINI.opts]\n"
    "CORE=Core,1,yes\n"
    "TOOLS=Tools,1,yes\n"
    "[CORE.files]\n"
    "fudge=2048\n"
    "[TOOLS.files]\n"
    "fudge=1024\n";

// The text must match exactly, including the & that marks the shortcut key. The result is null
// when no button fits.
QPushButton* Button(QWidget* window, const QString& text) {
    for (auto* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// A user who reads the welcome, types a directory, unchecks Tools, goes Back once from the
// confirmation, accepts, and leaves without a restart.
class User {
public:
    // Called on each timer tick, so it acts on whatever is visible now and keeps its progress in
    // the two fields below.
    void Act() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A window whose button was pressed can still be visible on a later tick; skipping it
            // prevents a second press.
            if (!window->isVisible() || window == seen_) continue;
            const QString title = window->windowTitle();
            if (title == "Welcome") {
                Press(window, "&OK");
            } else if (title == "Installation Options") {
                // The fields are filled in on the first visit only. After Back the dialog is
                // accepted untouched, so the final directory also shows that the earlier choices
                // survived the round trip.
                if (confirmations_ == 0) {
                    auto* edit = window->findChild<QLineEdit*>();
                    // Selecting first makes the typed text replace the directory already there
                    // instead of adding to it.
                    edit->selectAll();
                    QTest::keyClicks(edit, "C:\\APPS");
                    for (auto* box : window->findChildren<QCheckBox*>()) {
                        // The click goes 6 pixels in from the left edge, onto the check mark. The
                        // centre of a wide check box can lie beyond its label, where a click has
                        // no effect.
                        if (box->text() == "Tools")
                            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                    }
                }
                Press(window, "&OK");
            } else if (title == "Confirm Directory") {
                // The count goes up before the comparison: the first confirmation gives 1 and
                // Back, the second gives 2 and OK.
                Press(window, ++confirmations_ == 1 ? "&Back" : "&OK");
            } else if (title == "Installation Complete") {
                Press(window, "E&xit install");
            }
        }
    }

private:
    void Press(QWidget* window, const QString& text) {
        if (QPushButton* button = Button(window, text)) {
            // Marked before the click, because the click runs its handlers at once. A window
            // without the button stays unmarked and is tried again on the next tick.
            seen_ = window;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    QWidget* seen_ = nullptr;
    int confirmations_ = 0;
};

TEST(QtOptionsRunTest, DialogsWorkedInTheWindowReplayHeadless) {
    e2e::EngineRun recorded;
    recorded.WriteScript(kOptionsScript);
    recorded.WriteMediaFile("instinfo.ini", kInstallInfo);
    const auto answers = recorded.Root() / "answers.ini";
    User user;
    EXPECT_EQ(ui::testing::RunInTheWindowRecording(recorded, answers, [&] { user.Act(); }), 0);
    EXPECT_TRUE(std::filesystem::is_directory(recorded.DriveC() / "APPS" / "core-yes-tools-no"));
    const std::string file = e2e::ReadHostFile(answers);
    // The answers are stored by control number: the typed directory under 1001, the unchecked box
    // as 0 under 110.
    EXPECT_NE(file.find("text.1001=C:\\APPS"), std::string::npos) << file;
    EXPECT_NE(file.find("check.110=0"), std::string::npos) << file;

    // A separate run gets the same script and media; the answers file is all that it takes over
    // from the recorded one.
    e2e::EngineRun replayed;
    replayed.WriteScript(kOptionsScript);
    replayed.WriteMediaFile("instinfo.ini", kInstallInfo);
    const e2e::RunResult result = replayed.Run({"--answers=" + answers.string()});
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdErr,
              "Dialog WELCOME: 1\n"
              "Dialog MINI_INSTALL_OPTIONS: 1\n"
              "Dialog CONFIRM_DEST: 7\n"
              "Dialog MINI_INSTALL_OPTIONS: 1\n"
              "Dialog CONFIRM_DEST: 1\n"
              "Dialog INSTALL_COMPLETE: 1\n");
    EXPECT_TRUE(std::filesystem::is_directory(replayed.DriveC() / "APPS" / "core-yes-tools-no"));
}

}  // namespace
