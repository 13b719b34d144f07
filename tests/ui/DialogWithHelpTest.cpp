#include "ui/DialogWithHelp.h"

#include "ScriptedAnswers.h"
#include "UiFixture.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UserInput.h"
#include "resources/Resources.h"
#include "ui/QuickInput.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using DialogWithHelpTest = testing::UiFixture;

const std::string kNoHelp = "Message: No help is available for this dialog.\n";

TEST_F(DialogWithHelpTest, F1WithoutContextSaysThereIsNoHelp) {
    InstallDialog* dialog = Open("WELCOME");
    EXPECT_TRUE(dialog->HandleDialogKey(gui::VK_F1, false));
    EXPECT_EQ(Reports(), kNoHelp);
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_FALSE(App().exitRequested);
}

// With a help context the viewer is asked for it; this host has none, which the debug
// output says.
TEST_F(DialogWithHelpTest, HelpButtonAndF1ShowTheContext) {
    App().helpFile = "D:\\setup.hlp";
    InstallDialog* dialog = Open("WELCOME", 12);
    gui::Window* help = dialog->GetDlgItem(1000);
    ASSERT_TRUE(help->IsWindowEnabled());
    const std::string shown = "WinHelp(D:\\setup.hlp, HELP_CONTEXT 12): no help viewer on this host\n";
    ASSERT_TRUE(gui::ClickButton(*help));
    EXPECT_EQ(Reports(), shown);
    dialog->HandleDialogKey(gui::VK_F1, false);
    EXPECT_EQ(Reports(), shown);
}

TEST_F(DialogWithHelpTest, HelpContextWithoutHelpFileShowsNothing) {
    InstallDialog* dialog = Open("WELCOME", 12);
    ASSERT_TRUE(gui::ClickButton(*dialog->GetDlgItem(1000)));
    EXPECT_EQ(Reports(), "");
}

TEST_F(DialogWithHelpTest, FrameworkHelpCommandsReachOnHelp) {
    InstallDialog* dialog = Open("WELCOME");
    for (int command : {gui::ID_HELP_COMMAND, 32651}) {
        EXPECT_TRUE(dialog->OnCommand(command, 0));
        EXPECT_EQ(Reports(), kNoHelp) << command;
    }
}

// F1 pressed again while the "No help" box is open is ignored.
TEST_F(DialogWithHelpTest, SecondHelpRequestDuringTheBoxIsIgnored) {
    testing::ScriptedAnswers answers;
    int boxes = 0;
    answers.onBox = [&](const std::string&) {
        ++boxes;
        gui::SendHelpCommand();
    };
    Open("WELCOME");
    gui::SendHelpCommand();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Reports(), kNoHelp);
    gui::SendHelpCommand();
    EXPECT_EQ(boxes, 2);
}

// Pressing Help with the mouse moves the focus onto the button; afterwards it is back in
// the control the user was in.
TEST_F(DialogWithHelpTest, FocusReturnsAfterHelp) {
    QuickInput* dialog = Open<QuickInput>("PELIMAR_MAIL_DIR", 5);
    gui::Window* edit = dialog->GetDlgItem(130);
    gui::Window* help = dialog->GetDlgItem(1000);
    gui::SetFocus(edit);
    gui::SetFocus(help);
    EXPECT_EQ(dialog->savedFocus, edit->GetSafeHwnd());
    ASSERT_TRUE(gui::ClickButton(*help));
    EXPECT_EQ(gui::GetFocus(), edit);
    EXPECT_EQ(dialog->savedFocus, 0u);
}

TEST_F(DialogWithHelpTest, FocusReturnsAfterTheNoHelpBox) {
    QuickInput* dialog = Open<QuickInput>("PELIMAR_MAIL_DIR");
    gui::Window* edit = dialog->GetDlgItem(130);
    gui::SetFocus(edit);
    gui::SetFocus(dialog->GetDlgItem(1000));
    gui::SetFocus(dialog->GetDlgItem(gui::IDOK));
    dialog->SendMessage(gui::WM_COMMAND, gui::MAKEWPARAM(gui::ID_HELP_COMMAND, 0));
    EXPECT_EQ(Reports(), kNoHelp);
    EXPECT_EQ(gui::GetFocus(), edit);
}

// The modal run: the dialog is current and the main window disabled while its loop runs,
// and both are as before afterwards.
TEST_F(DialogWithHelpTest, RunModalDisablesMainWindowForTheLoop) {
    // A script dialog that is never shown, so that nothing answers it during the modal loop.
    InstallDialog* script = Open("#108");
    testing::ScriptedAnswers answers;
    gui::Window* currentDuring = nullptr;
    bool mainEnabledDuring = true;
    answers.onDialog = [&](const std::string&) {
        currentDuring = App().currentDialog;
        mainEnabledDuring = Main().IsWindowEnabled();
    };
    answers.dialogs["#142"].button = gui::IDCANCEL;

    DialogWithHelp warning(resources::FindDialog(142u));
    EXPECT_EQ(warning.RunModal(), gui::IDCANCEL);
    EXPECT_EQ(currentDuring, &warning);
    EXPECT_FALSE(mainEnabledDuring);
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_EQ(App().currentDialog, script);
    EXPECT_FALSE(warning.IsWindow());
}

}  // namespace
}  // namespace ui
