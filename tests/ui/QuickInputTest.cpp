/*
 * Checks a dialog that lets the user edit one script variable. The tests set the variable, open
 * the dialog through the fixture, type into control 130 and click a button, then look at the
 * variable, DIALOGSTATUS and the application's exit flag. A last test feeds argument lines
 * straight to the parser without opening a window.
 */
#include "ui/QuickInput.h"

#include "ScriptedAnswers.h"
#include "UiFixture.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UserInput.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using engine::Variables;
using QuickInputTest = testing::UiFixture;

class QuickInputRun : public QuickInputTest {
protected:
    // The "unset" marker lets a test tell a status the dialog wrote from one it never touched.
    QuickInput* OpenMailDir() {
        Variables().SetVar("MAILDIR", "C:\\MAIL");
        Variables().SetVar("DIALOGSTATUS", "unset");
        return OpenWith<QuickInput>("\"PELIMAR_MAIL_DIR\" MAILDIR");
    }
};

TEST_F(QuickInputRun, EditShowsTheVariable) {
    EXPECT_EQ(OpenMailDir()->GetDlgItemText(130), "C:\\MAIL");
    // A variable that does not exist shows as empty text and is no error.
    EXPECT_EQ(OpenWith<QuickInput>("\"PELIMAR_MAIL_DIR\" NOSUCHVAR")->GetDlgItemText(130), "");
}

TEST_F(QuickInputRun, OkStoresTheEditedText) {
    QuickInput* dialog = OpenMailDir();
    gui::TypeText(*dialog->GetDlgItem(130), "D:\\POST");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDOK));
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "D:\\POST");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_EQ(App().currentDialog, nullptr);
    EXPECT_FALSE(App().exitRequested);
}

// No box answer is scripted here, and Cancel ends the dialog with status 2 and a request to exit.
// The typed text is dropped.
TEST_F(QuickInputRun, CancelYesLeavesTheVariable) {
    QuickInput* dialog = OpenMailDir();
    gui::TypeText(*dialog->GetDlgItem(130), "D:\\POST");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDCANCEL));
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "C:\\MAIL");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "2");
    EXPECT_TRUE(App().exitRequested);
}

TEST_F(QuickInputRun, CancelNoKeepsTheDialogOpen) {
    testing::ScriptedAnswers answers;
    // Answers the question that Cancel raises with No.
    answers.boxes = {gui::IDNO};
    QuickInput* dialog = OpenMailDir();
    gui::TypeText(*dialog->GetDlgItem(130), "D:\\POST");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDCANCEL));
    // An assertion that stops the test, because the lines below use the dialog and need it still
    // open.
    ASSERT_TRUE(dialog->IsWindow());
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "C:\\MAIL");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "unset");
    // The refused Cancel must keep the typed text too, so that OK can still store it.
    EXPECT_EQ(dialog->GetDlgItemText(130), "D:\\POST");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDOK));
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "D:\\POST");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_FALSE(App().exitRequested);
}

TEST_F(QuickInputTest, ParseArgsNeedsAnUnquotedVariableName) {
    struct Case {
        std::string arguments;
        int code;  // -1: Next after all of them
        std::string variableName;
        int helpContext;
    };
    // An optional number between the two names becomes the help context: 7 in the second case. A
    // number alone does not stand in for the variable name, so the fifth case fails with 11. The
    // dialog name must be quoted and the variable name must not be.
    const Case cases[] = {
        {"\"PELIMAR_MAIL_DIR\" MAILDIR", -1, "MAILDIR", 0},
        {"\"PELIMAR_MAIL_DIR\" 7 MAILDIR", -1, "MAILDIR", 7},
        {"\"PELIMAR_MAIL_DIR\" \"MAILDIR\"", 11, "", 0},
        {"\"PELIMAR_MAIL_DIR\"", 11, "", 0},
        {"\"PELIMAR_MAIL_DIR\" 7", 11, "", 0},
        {"PELIMAR_MAIL_DIR MAILDIR", 11, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const engine::TokenList tokens = engine::TokenizeScriptLine(c.arguments);
        QuickInput dialog;
        const engine::CommandResult result = dialog.ParseArgs(tokens.data());
        if (c.code < 0) {
            ASSERT_TRUE(result.IsNext());
            // The parser must stop at the end token, with no argument left unread.
            EXPECT_EQ(result.Position()->kind, engine::TK_END);
            EXPECT_EQ(dialog.variableName, c.variableName);
            EXPECT_EQ(dialog.helpContext, c.helpContext);
        } else {
            EXPECT_EQ(result.CodeValue(), c.code);
        }
    }
}

}  // namespace
}  // namespace ui
