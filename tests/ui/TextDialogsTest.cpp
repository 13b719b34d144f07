/*
 * Opens script dialogs through OpenWith and reads their controls back: a text block taken from the
 * script, a verdict on the destination directory, and a status for a typed path. The results
 * depend on the files on the fixture's drives, the engine's variables and the loaded script, so
 * these are prepared before a dialog opens.
 */
#include "ui/CheckPathTest.h"
#include "ui/ConfirmDestination.h"
#include "ui/TextDialog.h"

#include "OptionsFixture.h"
#include "engine/VariableTable.h"
#include "platform/gui/UserInput.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using engine::Variables;

class TextDialogTest : public testing::OptionsFixture {
protected:
    // The script holds the dialog line on line 1, as when the dialog command runs.
    void LoadScript(const std::string& text) {
        WriteFile(Media() / "text.dat", text);
        App().script = std::make_unique<engine::ScriptFile>();
        App().script->Load("D:\\text.dat");
        App().script->NextLine();
    }
    std::string Text(TextDialog* dialog) { return dialog->GetDlgItemText(107); }
};

TEST_F(TextDialogTest, ShowsTheExpandedBlockAndLeavesTheScriptWhereItWas) {
    LoadScript(
        "dialog \"TextDialog\" \"WELCOME\" 0 welcome 'Read me'\n"
        "set NEXT 1\n"
        ":welcome\n"
        "Welcome to the installation of %PRODUCT%.\n"
        "Press OK to go on.\n"
        "..\n");
    Variables().SetVar("PRODUCT", "Morvane");
    auto* dialog = OpenWith<TextDialog>("\"WELCOME\" 0 welcome 'Read me'");
    EXPECT_EQ(dialog->GetWindowText(), "Read me");
    // Lines are joined by CR LF with none after the last, and the line of two dots is not part of
    // the text.
    EXPECT_EQ(Text(dialog), "Welcome to the installation of Morvane.\r\nPress OK to go on.");
    int start = -1, end = -1;
    dialog->GetDlgItem(107)->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(gui::GetFocus(), dialog->GetDlgItem(107));
    // The block was read from further down, yet the script goes on with the line after the dialog
    // command.
    EXPECT_EQ(App().script->NextLine(), "set NEXT 1");
}

TEST_F(TextDialogTest, BlockShapes) {
    struct Case {
        const char* name;
        const char* block;
        const char* text;
    };
    const Case cases[] = {
        {"empty first line", ":t\n\nsecond\n..\n", "\r\nsecond"},
        {"one line", ":t\nonly\n..\n", "only"},
        {"comments and labels are text", ":t\n; note\n:other\n..\n", "; note\r\n:other"},
        {"no closing dots", ":t\nto the end\nstill\n", "to the end\r\nstill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScript(std::string("dialog x\n") + c.block);
        auto* dialog = OpenWith<TextDialog>("\"WELCOME\" t");
        EXPECT_EQ(Text(dialog), c.text);
        EXPECT_EQ(dialog->GetWindowText(), "Welcome");
        dialog->DestroyWindow();
    }
}

TEST_F(TextDialogTest, MissingLabelReadsOnFromTheDialogLine) {
    LoadScript("dialog x\nnext line\n..\n");
    auto* dialog = OpenWith<TextDialog>("\"WELCOME\" nowhere");
    EXPECT_EQ(Reports(), "Fatal Error: D:\\text.dat(1) : Label not found: nowhere\n");
    EXPECT_TRUE(App().exitRequested);
    EXPECT_EQ(Text(dialog), "next line");
}

// The label must be a bare word: here it is missing, in single quotes and in double quotes.
// ParseArgs runs on a dialog that never gets a window.
TEST_F(TextDialogTest, ArgumentErrors) {
    for (const char* arguments : {"\"WELCOME\"", "\"WELCOME\" 'quoted'", "\"WELCOME\" 0 \"label\""}) {
        SCOPED_TRACE(arguments);
        TextDialog dialog;
        const engine::TokenList tokens = engine::TokenizeScriptLine(arguments);
        const engine::CommandResult result = dialog.ParseArgs(tokens.data());
        ASSERT_FALSE(result.IsNext());
        EXPECT_EQ(result.CodeValue(), 11);
    }
}

class ConfirmDestinationTest : public testing::OptionsFixture {};

// Either mvxinst.ini in the directory or vxd\mvxfsd.vxd below it marks a Morvane directory. DATA
// has a vxd directory without that file and counts as non-Morvane, whereas PLAIN, with just a
// stray file, still counts as new.
TEST_F(ConfirmDestinationTest, JudgesTheDestination) {
    WriteFile(DriveC() / "APPS" / "mvxinst.ini", "");
    WriteFile(DriveC() / "DRV" / "vxd" / "mvxfsd.vxd", "");
    WriteFile(DriveC() / "DATA" / "vxd" / "other.vxd", "");
    WriteFile(DriveC() / "PLAIN" / "file.txt", "");
    WriteFile(DriveC() / "AUTOEXEC.BAT", "");
    struct Case {
        const char* destination;
        const char* status;
    };
    // AUTOEXEC.BAT is a file, so it can be neither the destination nor its parent.
    const Case cases[] = {
        {"C:\\APPS", "Existing Morvane directory"},
        {"C:\\DRV", "Existing Morvane directory"},
        {"C:\\DATA", "Existing non-Morvane directory."},
        {"C:\\PLAIN", "New directory"},
        {"C:\\NEW", "New directory"},
        {"C:\\NEW\\SUB", "New directory"},
        {"C:\\AUTOEXEC.BAT\\X", "Bad directory (how did we get this far?)"},
        {"C:\\AUTOEXEC.BAT", "Bad directory (how did we get this far?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        Variables().SetVar("DST", c.destination);
        auto* dialog = OpenWith<ConfirmDestination>("\"CONFIRM_DEST\"");
        EXPECT_EQ(dialog->GetDlgItemText(1116), c.status);
        EXPECT_EQ(dialog->GetDlgItemText(1001), c.destination);
        dialog->DestroyWindow();
    }
}

// Button 7 closes the dialog, and its number is the status left in DIALOGSTATUS.
TEST_F(ConfirmDestinationTest, BackEndsWithSeven) {
    Variables().SetVar("DST", "C:\\APPS");
    auto* dialog = OpenWith<ConfirmDestination>("\"CONFIRM_DEST\"");
    gui::ClickButton(*dialog->GetDlgItem(7));
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "7");
    EXPECT_EQ(App().currentDialog, nullptr);
}

class CheckPathTestTest : public testing::OptionsFixture {};

// Status 0 is an existing file, 1 an existing directory, 2 a new name in an existing directory, 3
// a path whose parent is missing too, 4 a path that runs through a file.
TEST_F(CheckPathTestTest, ShowsWhatExistsAlongThePath) {
    WriteFile(DriveC() / "WINDOWS" / "WIN.INI", "");
    auto* dialog = OpenWith<CheckPathTest>("\"MINI_INSTALL_OPTIONS\"");
    gui::Window& edit = *dialog->GetDlgItem(1001);
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WINDOWS\\WIN.INI", "0"},    {"C:\\WINDOWS", "1"}, {"C:\\WINDOWS\\NEW", "2"}, {"C:\\NEW\\SUB", "3"},
        {"C:\\WINDOWS\\WIN.INI\\X", "4"},
    };
    for (const auto& [path, status] : cases) {
        gui::TypeText(edit, path);
        EXPECT_EQ(dialog->GetDlgItemText(1023), status) << path;
    }
}

}  // namespace
}  // namespace ui
