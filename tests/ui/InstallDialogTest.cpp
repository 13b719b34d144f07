/*
 * Checks the life of a script dialog from its template to its end. A typical test opens a dialog
 * through the fixture, presses a button or key, and then reads the outcome in three places: the
 * DIALOGSTATUS variable, the application's current dialog and process, and the debug output.
 * Reports() hands over only the output since the previous call, so the order of those calls
 * matters. Message boxes take their answers from ScriptedAnswers; where no answer is queued, the
 * cancel question counts as answered with Yes. The last test parses arguments without opening a
 * window.
 */
#include "ui/InstallDialog.h"

#include "ScriptedAnswers.h"
#include "UiFixture.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UserInput.h"
#include "ui/DialogWait.h"
#include "ui/HelpButton.h"
#include "ui/Thermometer.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using InstallDialogTest = testing::UiFixture;

// What a template must look like right after opening; controls counts the direct children of the
// dialog, and visible is false for a dialog that opens hidden.
struct TemplateCase {
    std::string name;
    std::string caption;
    std::size_t controls;
    bool visible;
};

// GoogleTest finds this overload by the argument's type and names the template in failure messages
// instead of dumping the bytes of the struct.
void PrintTo(const TemplateCase& templateCase, std::ostream* out) { *out << templateCase.name; }

class TemplatesOpen : public testing::UiFixture, public ::testing::WithParamInterface<TemplateCase> {};

// Each template becomes a dialog with all its controls, centred on the main window, with
// the Help button (where there is one) disabled for lack of a help context.
TEST_P(TemplatesOpen, CentredWithHelpButtonDisabled) {
    const TemplateCase& expected = GetParam();
    InstallDialog* dialog = Open(expected.name);
    // Stops the test here on failure, since the checks below read the window's caption, children
    // and position.
    ASSERT_TRUE(dialog->IsWindow());
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(dialog->GetWindowText(), expected.caption);
    EXPECT_EQ(dialog->Children().size(), expected.controls);
    EXPECT_EQ(dialog->IsWindowVisible(), expected.visible);

    const gui::Rect main = Main().WindowRect();
    const gui::Rect own = dialog->WindowRect();
    // Whole-number division drops the odd half pixel: a dialog 301 wide on a main window 640 wide
    // starts (640 - 301) / 2 = 169 from its left edge.
    EXPECT_EQ(own.left, main.left + (main.Width() - own.Width()) / 2);
    EXPECT_EQ(own.top, main.top + (main.Height() - own.Height()) / 2);

    // A template without control 1000 skips both checks. The cast shows that the button is an
    // object of its own class and not a plain window.
    if (gui::Window* help = dialog->GetDlgItem(1000)) {
        EXPECT_NE(dynamic_cast<HelpButton*>(help), nullptr);
        EXPECT_FALSE(help->IsWindowEnabled());
    }
    dialog->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplatesOpen,
                         ::testing::Values(TemplateCase{"WELCOME", "Welcome", 4, true},
                                           TemplateCase{"INSTALL_COMPLETE", "Installation Complete", 4, true},
                                           TemplateCase{"CONFIRM_DEST", "Confirm Directory", 8, true},
                                           TemplateCase{"MINI_INSTALL_OPTIONS", "Installation Options", 18, true},
                                           TemplateCase{"RETAIL_INSTALL_OPTIONS", "Dialog", 22, true},
                                           TemplateCase{"PELIMAR_MAIL_DIR", "Pelimar", 5, true},
                                           TemplateCase{"#108", "Copy Files", 6, false},
                                           TemplateCase{"#109", "Source Disk", 9, true},
                                           TemplateCase{"#142", "Warning", 5, true}),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) {
                             // GoogleTest does not accept "#" in a test name, so "#108" becomes
                             // "Number108".
                             return info.param.name[0] == '#' ? "Number" + info.param.name.substr(1) : info.param.name;
                         });

TEST_F(InstallDialogTest, CopyDialogThermometerIsServedByItsObject) {
    InstallDialog* dialog = Open("#108");
    // The cast yields null if the template's control was created as a window of another class, so
    // this checks the link between template and class before the starting values are read.
    auto* thermometer = dynamic_cast<Thermometer*>(dialog->GetDlgItem(1007));
    ASSERT_NE(thermometer, nullptr);
    EXPECT_EQ(thermometer->Maximum(), 65535u);
    EXPECT_EQ(thermometer->Current(), 0u);
}

TEST_F(InstallDialogTest, OpenDialogIsCurrentAndHoldsTheEngineBack) {
    InstallDialog* dialog = Open("WELCOME");
    EXPECT_EQ(App().currentDialog, dialog);
    // While the dialog is open the current process is a wait tied to it, whose Step() returns 0.
    // Asking for the wait again must return the same object, not a second one.
    auto* wait = dynamic_cast<DialogWait*>(App().currentProcess);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(&wait->Dialog(), dialog);
    EXPECT_EQ(wait->Step(), 0);
    EXPECT_EQ(dialog->BeginWait(), wait);
}

TEST_F(InstallDialogTest, MissingTemplateIsFatal) {
    InstallDialog* dialog = Open("NOSUCH");
    EXPECT_FALSE(dialog->IsWindow());
    // Kept in a variable because a second Reports() call would no longer contain this text, which
    // is needed for both the search and the failure message.
    const std::string reports = Reports();
    EXPECT_NE(reports.find(" : Cannot find dialog template:  NOSUCH\n"), std::string::npos) << reports;
    EXPECT_TRUE(App().exitRequested);
    // No window exists after the failed opening, and the test frees the object itself; the tests
    // whose dialog did open contain no such delete.
    delete dialog;
}

// A button to press in a template, and whether that press ends the dialog.
struct EndCase {
    std::string templateName;
    int button;
    bool ends;
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.templateName << " " << endCase.button; }

class EndButtons : public testing::UiFixture, public ::testing::WithParamInterface<EndCase> {};

// Buttons 1 and 3 to 7 end the dialog with their id; others leave it to the subclasses.
TEST_P(EndButtons, ButtonIdBecomesDialogStatus) {
    // A known starting value tells a button that leaves the variable alone from one that writes
    // it.
    engine::Variables().SetVar("DIALOGSTATUS", "unset");
    InstallDialog* dialog = Open(GetParam().templateName);
    // Taken before the click, because afterwards the dialog may be gone; looking up the handle
    // answers that without touching the old pointer.
    const gui::WindowHandle handle = dialog->GetSafeHwnd();
    ASSERT_TRUE(gui::ClickButton(*dialog->GetDlgItem(GetParam().button)));
    if (GetParam().ends) {
        EXPECT_EQ(gui::Window::FromHandle(handle), nullptr);
        EXPECT_EQ(engine::Variables().GetVar("DIALOGSTATUS"), std::to_string(GetParam().button));
        EXPECT_EQ(App().currentDialog, nullptr);
        EXPECT_EQ(App().currentProcess, nullptr);
    } else {
        EXPECT_EQ(gui::Window::FromHandle(handle), dialog);
        EXPECT_EQ(engine::Variables().GetVar("DIALOGSTATUS"), "unset");
    }
    EXPECT_FALSE(App().exitRequested);
    // For button 1 of WELCOME this is "Dialog WELCOME: 1" and a line end; a button that leaves the
    // dialog open must write nothing.
    const std::string ended = "Dialog " + GetParam().templateName + ": " + std::to_string(GetParam().button) + "\n";
    EXPECT_EQ(Reports(), GetParam().ends ? ended : "");
}

INSTANTIATE_TEST_SUITE_P(Buttons, EndButtons,
                         ::testing::Values(EndCase{"WELCOME", 1, true}, EndCase{"CONFIRM_DEST", 7, true},
                                           EndCase{"INSTALL_COMPLETE", 1, true},
                                           EndCase{"INSTALL_COMPLETE", 104, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             // The id keeps the names unique, as INSTALL_COMPLETE occurs with both
                             // button 1 and button 104.
                             return info.param.templateName + "_" + std::to_string(info.param.button);
                         });

TEST_F(InstallDialogTest, CancelNoKeepsEverything) {
    testing::ScriptedAnswers answers;
    // Queues No for the one question this test provokes; the press on Cancel must then leave the
    // dialog, the variable and the run as they were.
    answers.boxes = {gui::IDNO};
    engine::Variables().SetVar("DIALOGSTATUS", "unset");
    InstallDialog* dialog = Open("WELCOME");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDCANCEL));
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\n");
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_EQ(App().currentDialog, dialog);
    EXPECT_EQ(engine::Variables().GetVar("DIALOGSTATUS"), "unset");
    EXPECT_FALSE(App().exitRequested);
}

// No answer is queued, so the question is taken as Yes. Unlike the other ending buttons, Cancel
// also requests the end of the whole run, besides storing its id 2 as the status.
TEST_F(InstallDialogTest, CancelYesEndsDialogAndRun) {
    InstallDialog* dialog = Open("WELCOME");
    const gui::WindowHandle handle = dialog->GetSafeHwnd();
    gui::ClickButton(*dialog->GetDlgItem(gui::IDCANCEL));
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\nDialog WELCOME: 2\n");
    EXPECT_EQ(gui::Window::FromHandle(handle), nullptr);
    EXPECT_EQ(engine::Variables().GetVar("DIALOGSTATUS"), "2");
    EXPECT_TRUE(App().exitRequested);
    EXPECT_EQ(App().currentProcess, nullptr);
}

// The question names CANCEL's value; undefined, the blank before "?" stays.
TEST_F(InstallDialogTest, CancelQuestionWithoutCancelVariable) {
    // The other tests see "cancel setup?" without setting CANCEL themselves, so it already has a
    // value when a test body starts and must be removed here.
    engine::Variables().RemoveVar("CANCEL");
    InstallDialog* dialog = Open("WELCOME");
    gui::ClickButton(*dialog->GetDlgItem(gui::IDCANCEL));
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel ?\nDialog WELCOME: 2\n");
}

// The close box and Esc ask the same question, also in a template without a Cancel button,
// and a Yes is recorded as the Cancel button.
TEST_F(InstallDialogTest, CloseBoxAndEscapeAskTheCancelQuestion) {
    testing::ScriptedAnswers answers;
    // One No for two questions: the close box uses it up, and Esc then gets the Yes that ends the
    // dialog.
    answers.boxes = {gui::IDNO};
    InstallDialog* dialog = Open("INSTALL_COMPLETE");
    dialog->SendMessage(gui::WM_CLOSE);
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\n");
    ASSERT_TRUE(dialog->IsWindow());
    dialog->HandleDialogKey(gui::VK_ESCAPE, false);
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\nDialog INSTALL_COMPLETE: 2\n");
    EXPECT_TRUE(App().exitRequested);
}

// A dialog opened over another belongs to it, and ending it makes the first current again.
TEST_F(InstallDialogTest, NestedDialogReturnsToItsOwner) {
    InstallDialog* first = Open("WELCOME");
    InstallDialog* second = Open("CONFIRM_DEST");
    // The relation is held twice, in the dialog's own field and as the window's parent, and both
    // must name the first dialog.
    EXPECT_EQ(second->ownerDialog, first);
    EXPECT_EQ(second->GetParent(), first);
    gui::ClickButton(*second->GetDlgItem(gui::IDOK));
    EXPECT_EQ(App().currentDialog, first);
}

TEST_F(InstallDialogTest, ParseArgsReadsTemplateAndOptionalHelpContext) {
    struct Case {
        std::string arguments;
        int code;  // -1: Next
        std::string templateName;
        int helpContext;
        // Number of tokens taken: 2 when a number follows the name, 1 when the next word is no
        // number and stays for the caller.
        std::size_t used;
    };
    // The name must be quoted: a bare word, a lone number or an empty line gives code 11. The help
    // context may be hexadecimal, so 0x10 is read as 16, and it stays 0 when absent.
    const Case cases[] = {
        {"\"WELCOME\"", -1, "WELCOME", 0, 1},
        {"\"WELCOME\" 12", -1, "WELCOME", 12, 2},
        {"\"#108\" 0x10 extra", -1, "#108", 16, 2},
        {"\"WELCOME\" extra", -1, "WELCOME", 0, 1},
        {"WELCOME", 11, "", 0, 0},
        {"12", 11, "", 0, 0},
        {"", 11, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const engine::TokenList tokens = engine::TokenizeScriptLine(c.arguments);
        InstallDialog dialog;
        const engine::CommandResult result = dialog.ParseArgs(tokens.data());
        if (c.code < 0) {
            ASSERT_TRUE(result.IsNext());
            // Position() points into the token list, so the distance from its start is the number
            // of tokens used; tokens must therefore outlive the result.
            EXPECT_EQ(result.Position() - tokens.data(), static_cast<std::ptrdiff_t>(c.used));
            EXPECT_EQ(dialog.templateName, c.templateName);
            EXPECT_EQ(dialog.helpContext, c.helpContext);
        } else {
            EXPECT_EQ(result.CodeValue(), c.code);
        }
    }
    // Parsing alone must not make a dialog current.
    EXPECT_EQ(App().currentDialog, nullptr);
}

}  // namespace
}  // namespace ui
