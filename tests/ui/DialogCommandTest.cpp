// The dialog command inside a whole run of the engine: scripts, their boxes and dialogs
// (headless lines on standard error) and the exit code.
#include "ui/DialogCommand.h"

#include "ScriptedAnswers.h"
#include "UiFixture.h"
#include "platform/gui/MessageBox.h"
#include "ui/InstallDialog.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using engine::Variables;

class DialogCommandTest : public testing::UiEngineFixture {
protected:
    // Replaces the script on the medium, runs the engine to its end and returns the exit code.
    // Answers and variables must therefore be set up before the call, and reports read after it.
    int Run(const std::string& script) {
        WriteFile(Media() / "setup.dat", script);
        return App().Run();
    }
};

// One script with the exit code and the complete report text it must give. The name becomes part
// of the test's name, so GoogleTest allows only letters, digits and underscores in it.
struct ScriptCase {
    std::string name;
    std::string script;
    int exitCode;
    std::string reports;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScriptCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ScriptCase& scriptCase, std::ostream* out) { *out << scriptCase.name; }

std::string Fatal(int line, const std::string& text) {
    return "Fatal Error: D:\\setup.dat(" + std::to_string(line) + ") : " + text + "\n";
}

class DialogScripts : public DialogCommandTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(DialogScripts, ReportsAndExitCode) {
    // The run has to come first, as it produces the reports compared below.
    EXPECT_EQ(Run(GetParam().script), GetParam().exitCode);
    EXPECT_EQ(Reports(), GetParam().reports);
}

// No case scripts an answer, so the dialogs close with their default button. A line such as
// "Dialog WELCOME: 1" gives the id of that button, and the SETUP line after it shows the same
// number as the script sees it in DIALOGSTATUS. Fatal errors end with exit code 1, a script that
// reaches exit with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogScripts,
    ::testing::Values(
        ScriptCase{"ClassNameWithoutRegardToCase",
                   "dialog \"installdialog\" \"WELCOME\"\nmessage \"%DIALOGSTATUS%\"\nexit\n", 0,
                   "Dialog WELCOME: 1\nSETUP: 1\n"},
        ScriptCase{"NumberedTemplateAndHelpContext",
                   "dialog \"InstallDialog\" \"#109\" 4\nmessage \"%DIALOGSTATUS%\"\nexit\n", 0,
                   "Dialog #109: 1\nSETUP: 1\n"},
        ScriptCase{"QuickInputDefaultKeepsTheValue",
                   "set MAILDIR 'C:\\MAIL'\ndialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
                   "message \"%MAILDIR% %DIALOGSTATUS%\"\nexit\n",
                   0, "Dialog PELIMAR_MAIL_DIR: 1\nSETUP: C:\\MAIL 1\n"},
        ScriptCase{"UnknownClass", "dialog \"Foo\" \"WELCOME\"\nexit\n", 1, Fatal(1, "Dialog class not found")},
        ScriptCase{"FrameworkDialogIsNoScriptDialog", "dialog \"CDialog\" \"WELCOME\"\nexit\n", 1,
                   Fatal(1, "Dialog class not found")},
        ScriptCase{"DialogWithHelpCannotBeCreatedByName", "dialog \"DialogWithHelp\" \"WELCOME\"\nexit\n", 1,
                   Fatal(1, "Dialog class not found")},
        ScriptCase{"ClassNameUnquoted", "dialog InstallDialog \"WELCOME\"\nexit\n", 1, Fatal(1, "Syntax error")},
        ScriptCase{"NoClassName", "dialog\nexit\n", 1, Fatal(1, "Syntax error")},
        ScriptCase{"TemplateNameUnquoted", "dialog \"InstallDialog\" WELCOME\nexit\n", 1, Fatal(1, "Syntax error")},
        ScriptCase{"QuickInputQuotedVariable", "dialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" \"MAILDIR\"\nexit\n", 1,
                   Fatal(1, "Syntax error")},
        ScriptCase{"MissingTemplate", "\ndialog \"InstallDialog\" \"NOSUCH\"\nmessage \"not reached\"\nexit\n", 1,
                   Fatal(2, "Cannot find dialog template:  NOSUCH")},
        // The check for leftovers comes after the dialog was made; the run ends at the next
        // idle call, after the messages already waiting (here the unattended answer).
        ScriptCase{"ExtraCharactersAfterTheDialog", "dialog \"InstallDialog\" \"WELCOME\" 3 extra\nexit\n", 1,
                   Fatal(1, "Extra characters on line") + "Dialog WELCOME: 1\n"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

TEST_F(DialogCommandTest, EditedQuickInputSetsTheVariable) {
    testing::ScriptedAnswers answers;
    std::string shownText;
    // This runs when the dialog is shown and before the answer is typed, so it catches the text
    // the dialog took from MAILDIR.
    answers.onDialog = [&](const std::string&) { shownText = App().currentDialog->GetDlgItemText(130); };
    answers.dialogs["PELIMAR_MAIL_DIR"].texts[130] = "D:\\POST";
    answers.dialogs["PELIMAR_MAIL_DIR"].button = gui::IDOK;
    EXPECT_EQ(Run("set MAILDIR 'C:\\MAIL'\ndialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
                  "message \"%MAILDIR% %DIALOGSTATUS%\"\nexit\n"),
              0);
    EXPECT_EQ(shownText, "C:\\MAIL");
    EXPECT_EQ(Reports(), "Dialog PELIMAR_MAIL_DIR: 1\nSETUP: D:\\POST 1\n");
}

TEST_F(DialogCommandTest, CancelNoThenOk) {
    testing::ScriptedAnswers answers;
    // The No is for the question that Cancel brings up; it sends the run back to the open dialog.
    answers.boxes = {gui::IDNO};
    // The dialog gets the text first, then a press of Cancel, and OK as the button that closes it.
    // The typed D:\POST has to survive the refused cancel.
    answers.dialogs["PELIMAR_MAIL_DIR"] = gui::DialogAnswer{{{130, "D:\\POST"}}, {}, {gui::IDCANCEL}, gui::IDOK};
    EXPECT_EQ(Run("set MAILDIR 'C:\\MAIL'\ndialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
                  "message \"%MAILDIR% %DIALOGSTATUS%\"\nexit\n"),
              0);
    // The Cancel box is reported before the dialog, because a dialog's line appears only when it
    // closes.
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\nDialog PELIMAR_MAIL_DIR: 1\nSETUP: D:\\POST 1\n");
}

// A confirmed cancel ends the run with exit code 1 before any further line.
TEST_F(DialogCommandTest, CancelYesEndsTheRun) {
    testing::ScriptedAnswers answers;
    // No box answer is scripted here, so the question gets its default, which confirms the cancel.
    answers.dialogs["PELIMAR_MAIL_DIR"] = gui::DialogAnswer{{{130, "D:\\POST"}}, {}, {}, gui::IDCANCEL};
    EXPECT_EQ(Run("set MAILDIR 'C:\\MAIL'\ndialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR\n"
                  "message \"not reached\"\nexit\n"),
              1);
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\nDialog PELIMAR_MAIL_DIR: 2\n");
    // Cancel throws the typed D:\POST away, but DIALOGSTATUS still receives the 2 of the Cancel
    // button.
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "C:\\MAIL");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "2");
}

TEST_F(DialogCommandTest, BackButtonStatus) {
    testing::ScriptedAnswers answers;
    // Button 7 is neither OK nor Cancel: it closes the dialog with its own id and asks nothing, so
    // the script goes on and can branch on the 7.
    answers.dialogs["CONFIRM_DEST"].button = 7;
    EXPECT_EQ(Run("dialog \"InstallDialog\" \"CONFIRM_DEST\"\nmessage \"%DIALOGSTATUS%\"\nexit\n"), 0);
    EXPECT_EQ(Reports(), "Dialog CONFIRM_DEST: 7\nSETUP: 7\n");
}

// While the dialog waits the idle hook asks for no more idle calls: the loop sleeps.
TEST_F(DialogCommandTest, WaitingDialogLetsTheLoopSleep) {
    testing::ScriptedAnswers answers;
    // Starts as true so that the test also fails if the callback never runs.
    bool idleWantsMore = true;
    answers.onDialog = [&](const std::string&) { idleWantsMore = App().OnIdle(1); };
    EXPECT_EQ(Run("dialog \"InstallDialog\" \"WELCOME\"\nexit\n"), 0);
    EXPECT_FALSE(idleWantsMore);
}

TEST(DialogClassTable, HoldsTheBuiltScriptDialogs) {
    // The lookup ignores case and returns the class's own static record, so the pointers can be
    // compared.
    EXPECT_EQ(FindDialogClass("INSTALLDIALOG"), &InstallDialog::classInstallDialog);
    ASSERT_NE(FindDialogClass("quickinput"), nullptr);
    EXPECT_STREQ(FindDialogClass("quickinput")->className, "QuickInput");
    // The whole name has to match: neither the shorter Dialog nor the longer InstallDialogs finds
    // InstallDialog.
    for (const char* name : {"", "Dialog", "DialogWithHelp", "Thermometer", "Process", "InstallDialogs"})
        EXPECT_EQ(FindDialogClass(name), nullptr) << name;
}

}  // namespace
}  // namespace ui
