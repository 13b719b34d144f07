// Unattended dialogs: the default button, answers applied as a user acts, the record of a
// run, its replay, and a replay that meets another dialog.
#include "DialogFixture.h"
#include "HeadlessFixture.h"
#include "platform/gui/AnswersFile.h"
#include "platform/gui/Interrupt.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageLoop.h"
#include "platform/gui/UserInput.h"
#include "tests/support/HostFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace platform::gui::test {
namespace {

using test_support::ReadHostFile;

// The source and the recorder are installed through free functions as bare pointers to objects on
// a test's stack. They outlive the test body, so they are taken out here before the backend itself
// is torn down.
class AnswersTest : public HeadlessTest {
protected:
    void TearDown() override {
        InstallAnswerSource(nullptr);
        InstallAnswerRecorder(nullptr);
        HeadlessTest::TearDown();
    }
    // Shows the dialog and runs the loop until it has ended; returns standard error.
    std::string RunDialog(RecordingDialog& dialog, const DialogTemplate& dialogTemplate = kTestDialog) {
        // The capture starts before Create, so that a line written while the dialog opens is
        // caught as well. A failed Create is only an EXPECT, because a function that returns a
        // value cannot use ASSERT; IsWindow() is then already false and the loop has nothing to
        // wait for.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(dialog.Create(dialogTemplate));
        MessageLoop::RunModal([&] { return !dialog.IsWindow(); });
        return testing::internal::GetCapturedStderr();
    }
    // The process id keeps test processes that run side by side from writing the same answers
    // file.
    std::filesystem::path File(const std::string& name) {
        return std::filesystem::path(testing::TempDir()) / (name + std::to_string(::getpid()) + ".ini");
    }
};

// Button 1 carries BS_DEFPUSHBUTTON in the template, so it is the answer when no source is
// installed. The line on standard error names the template and the id that ended the dialog;
// "command 1 0" shows that the button was really clicked (BN_CLICKED is 0).
TEST_F(AnswersTest, WithoutAnswersTheDefaultButtonEndsTheDialog) {
    RecordingDialog dialog;
    EXPECT_EQ(RunDialog(dialog), "Dialog TESTDLG: 1\n");
    EXPECT_NE(std::find(dialog.log.begin(), dialog.log.end(), "command 1 0"), dialog.log.end());
}

TEST_F(AnswersTest, ADialogWithoutDefaultButtonIsLeftToTheProgram) {
    // The only button has no BS_DEFPUSHBUTTON style, so there is nothing to press unattended and
    // the dialog must stay open.
    static const ControlTemplate controls[] = {{2, "BUTTON", "Cancel", kChild | WS_TABSTOP, 4, 4, 50, 14}};
    static const DialogTemplate copy = {"", 108, "Copy Files", WS_POPUP | WS_VISIBLE, 0, 0, 100, 40, "", 0, controls};
    RecordingDialog dialog;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(dialog.Create(copy));
    // Pumps until the queue is empty instead of calling RunModal, which would wait for an end that
    // nothing here brings about.
    while (MessageLoop::PumpMessage()) {}
    EXPECT_TRUE(dialog.IsWindow());
    dialog.DestroyWindow();  // the copy run ends it
    // A template without a name is reported by its number, and 0 stands for an end by the program
    // instead of by a button.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dialog #108: 0\n");
}

TEST_F(AnswersTest, AnswersAreAppliedAsAUserActs) {
    const auto path = File("apply");
    // The name is given in lower case on purpose: the replay still takes it for TESTDLG.
    std::ofstream(path) << "[1]\ndialog=testdlg\ntext.130=C:\\MAIL\ncheck.108=1\npressed=1000\nbutton=2\n";
    AnswersReplay replay(path);
    InstallAnswerSource(&replay);
    RecordingDialog dialog;
    EXPECT_EQ(RunDialog(dialog), "Dialog TESTDLG: 2\n");
    // 256 is EN_SETFOCUS, from the first tab stop getting the focus, and 768 is EN_CHANGE from the
    // text. The check box, the Help button and the closing button follow as plain clicks. No 512
    // (EN_KILLFOCUS) appears, because a click applied this way does not move the focus.
    const std::vector<std::string> expected = {"init 8",         "command 130 256", "command 130 768", "command 108 0",
                                               "command 1000 0", "command 2 0",     "PostNcDestroy"};
    EXPECT_EQ(dialog.log, expected);
}

TEST_F(AnswersTest, RecordThenReplay) {
    const auto path = File("record");
    {
        // The record lives in this block only, so the recorder is uninstalled before the block
        // ends and the file is read after it.
        AnswersRecord record(path);
        InstallAnswerRecorder(&record);
        RecordingDialog dialog;
        ASSERT_TRUE(dialog.Create(kTestDialog));
        TypeText(*dialog.GetDlgItem(130), "C:\\MAIL");
        ClickButton(*dialog.GetDlgItem(108));
        ClickButton(*dialog.GetDlgItem(1000));  // Help leaves it open
        testing::internal::CaptureStderr();
        // With no source installed the box takes its default button, which MB_DEFBUTTON2 makes No;
        // that is the button=7 in the file.
        EXPECT_EQ(MessageBox(&dialog, "Do you want to cancel ?", "Cancel", MB_YESNO | MB_DEFBUTTON2), IDNO);
        ClickButton(*dialog.GetDlgItem(1));
        testing::internal::GetCapturedStderr();
        InstallAnswerRecorder(nullptr);
    }
    // Sections are numbered by when a dialog was shown, not by when it was answered: the box
    // closes first, yet the dialog that was already open is [1].
    EXPECT_EQ(ReadHostFile(path),
              "; Answers of a setup run: one section per dialog or message box, in the order shown.\n"
              "\n[1]\ndialog=TESTDLG\ntext.130=C:\\MAIL\ncheck.108=1\npressed=1000\nbutton=1\n"
              "\n[2]\ncaption=Cancel\ntext=Do you want to cancel ?\nbutton=7\n");

    AnswersReplay replay(path);
    InstallAnswerSource(&replay);
    RecordingDialog dialog;
    // Replaying pressed=1000 calls this hook, so the box takes section [2] while the dialog of
    // section [1] is still open. Here the box has no MB_DEFBUTTON2 and its default would be Yes;
    // getting IDNO proves that the answer came from the file.
    dialog.onHelp = [&] {
        dialog.boxAnswers.push_back(MessageBox(&dialog, "Do you want to cancel ?", "Cancel", MB_YESNO));
    };
    // The box's line comes first, since a dialog's line is written only when it ends.
    EXPECT_EQ(RunDialog(dialog), "Cancel: Do you want to cancel ?\nDialog TESTDLG: 1\n");
    EXPECT_EQ(dialog.boxAnswers, std::vector<int>{IDNO});
}

TEST_F(AnswersTest, AReplayThatMeetsAnotherDialogStops) {
    const auto path = File("mismatch");
    std::ofstream(path) << "[1]\ncaption=Setup\ntext=Proceed?\nbutton=6\n";
    AnswersReplay replay(path);
    std::string message;
    // The hook takes the place of the usual reaction, which ends the run, so the message can be
    // checked within this process.
    replay.onMismatch = [&](const std::string& text) { message = text; };
    InstallAnswerSource(&replay);
    RecordingDialog dialog;
    dialog.Create(kTestDialog);
    MessageLoop::PumpMessage();
    EXPECT_EQ(message, "the answers file \"" + path.string() +
                           "\" expects message box \"Setup: Proceed?\" in section [1], but the run shows dialog "
                           "\"TESTDLG\"");
    dialog.DestroyWindow();
}

TEST_F(AnswersTest, AMismatchEndsTheRunWithExitCodeOne) {
    const auto path = File("exit");
    std::ofstream(path) << "[1]\ndialog=WELCOME\nbutton=1\n";
    // The block runs in a child process, and its exit codes tell the outcomes apart: 3 means the
    // rejection was not noted or a later box was not given its default, 4 means no end of the run
    // was requested, and 1 is the code of the request itself.
    EXPECT_EXIT(
        {
            AnswersReplay replay(path);
            InstallAnswerSource(&replay);
            MessageBox(nullptr, "Done", "SETUP", MB_OK);
            // The run ends through its loop with the code of the request, and answers no more.
            if (!AnswersRejected() || MessageBox(nullptr, "More", "SETUP", MB_OK) != IDOK) std::exit(3);
            std::exit(TakeInterrupt().value_or(4));
        },
        testing::ExitedWithCode(1), "expects dialog \"WELCOME\" in section \\[1\\], but the run shows message box");
}

TEST_F(AnswersTest, AButtonTheBoxDoesNotHaveStopsTheReplay) {
    // A Yes/No box has only the ids 6 and 7. All three values are readable numbers, so the file
    // loads, and the refusal comes when the box is shown.
    for (const char* button : {"2", "-1", "0"}) {
        const auto path = File(std::string("button") + button);
        std::ofstream(path) << "[1]\ncaption=SETUP\ntext=Go on?\nbutton=" << button << "\n";
        EXPECT_EXIT(
            {
                AnswersReplay replay(path);
                InstallAnswerSource(&replay);
                MessageBox(nullptr, "Go on?", "SETUP", MB_YESNO);
                std::exit(TakeInterrupt().value_or(4));
            },
            testing::ExitedWithCode(1),
            "gives button " + std::string(button) + " in section \\[1\\], which the message box");
    }
}

TEST_F(AnswersTest, ButtonNumbersThatDoNotFitAreRefused) {
    const auto path = File("huge");
    // Twenty digits exceed even 64 bits (about 1.8e19). The constructor refuses the number, before
    // any dialog is shown.
    std::ofstream(path) << "[1]\ncaption=SETUP\ntext=x\nbutton=99999999999999999999\n";
    // The braces matter: with parentheses the statement would declare a variable named path
    // instead of building a replay from it.
    EXPECT_THROW(AnswersReplay{path}, AnswersFileError);
}

TEST_F(AnswersTest, BadFilesAreRefusedWithTheLine) {
    const auto path = File("bad");
    std::ofstream(path) << "[1]\ndialog=WELCOME\nbutton=one\n";
    // Caught by hand so that the text can be checked too: button=one stands on the third line of
    // the file.
    try {
        AnswersReplay replay(path);
        FAIL() << "a bad button was accepted";
    } catch (const AnswersFileError& error) {
        EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
    }
    EXPECT_THROW(AnswersReplay(File("missing")), AnswersFileError);
}

}  // namespace
}  // namespace platform::gui::test
