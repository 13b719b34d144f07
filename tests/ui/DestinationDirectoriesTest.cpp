/*
 * Drives the destination directory dialog through its controls and checks labels, variables and
 * public fields. OpenRetail writes the install information and sets VOL_NAME before it opens the
 * dialog, because captions, states and sizes come from the sections named after that volume. The
 * tests then click, type and move the focus, and read the result from the window texts or from
 * Variables(). DST and the component variables are the link to the script: they supply the
 * starting values and take the new ones on OK.
 */
#include "ui/DestinationDirectories.h"

#include "ui/ComponentOption.h"

#include "OptionsFixture.h"
#include "ScriptedAnswers.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UserInput.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;
using engine::Variables;

// An .opts line gives caption, enabled flag and default state. A needs 1000 + 2048 = 3048 bytes,
// shown as 3 K, the 2048 being the totalsize of the bunch pkg; B has only its fudge of 0x400 =
// 1024 bytes, 1 K.
constexpr const char* kRetailInfo =
    "[RETAIL.opts]\n"
    "A=First,1,yes\n"
    "B=,0,no\n"
    "[A.files]\n"
    "x.exe=file,bin\n"
    "pkg=bunch,bin\n"
    "[B.files]\n"
    "fudge=0x400\n"
    "[files]\n"
    "x.exe=1000\n"
    "[pkg]\n"
    "totalsize=2048\n";

// Reports show a box's text on one line, so the test passes this through gui::OneLine before
// searching for it.
constexpr const char* kCannotCreate =
    "The destination directory you have specified cannot be created.\r\n\r\nPlease choose a different directory.";

class DestinationDirectoriesTest : public testing::OptionsFixture {
protected:
    DestinationDirectories* OpenRetail(const std::string& info = kRetailInfo) {
        WriteInstallInfo(info);
        Variables().SetVar("VOL_NAME", "RETAIL");
        return OpenWith<DestinationDirectories>("\"RETAIL_INSTALL_OPTIONS\" 20");
    }
    // The id must exist in the dialog, since the pointer is dereferenced at once.
    static gui::Window& Item(DestinationDirectories* dialog, int id) { return *dialog->GetDlgItem(id); }
};

TEST_F(DestinationDirectoriesTest, ComponentsTakeCaptionStateAndSizeFromTheProfile) {
    // B defaults to no in the profile; setting the variable before the dialog opens is what checks
    // its box.
    Variables().SetVar("B", "yes");
    DestinationDirectories* dialog = OpenRetail();

    // Each component takes two control ids, check box then size label: 108 and 109 for A, 110 and
    // 111 for B. That leaves nextOptionId at 112. Control 1031 shows the total.
    EXPECT_EQ(Item(dialog, 108).GetWindowText(), "First");
    EXPECT_EQ(Item(dialog, 108).GetCheck(), 1);
    EXPECT_TRUE(Item(dialog, 108).IsWindowEnabled());
    EXPECT_EQ(Item(dialog, 109).GetWindowText(), "    3 K");
    // An empty caption keeps the template's; the variable wins over the default.
    EXPECT_EQ(Item(dialog, 110).GetWindowText(), "Optional tools");
    EXPECT_EQ(Item(dialog, 110).GetCheck(), 1);
    // The flag 0 locks the box but does not take the component out of the total: 3 K + 1 K = 4 K.
    EXPECT_FALSE(Item(dialog, 110).IsWindowEnabled());
    EXPECT_EQ(Item(dialog, 111).GetWindowText(), "    1 K");
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "    4 K");
    EXPECT_EQ(dialog->options.size(), 2u);
    EXPECT_EQ(dialog->nextOptionId, 112);
}

TEST_F(DestinationDirectoriesTest, TheTotalFollowsEveryClick) {
    DestinationDirectories* dialog = OpenRetail();
    // B is off by default, so only the 3 K of A count at the start.
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "    3 K");
    ASSERT_TRUE(gui::ClickButton(Item(dialog, 108)));
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "    0 K");
    EXPECT_FALSE(Item(dialog, 109).IsWindowEnabled());
    ASSERT_TRUE(gui::ClickButton(Item(dialog, 108)));
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "    3 K");
    EXPECT_TRUE(Item(dialog, 109).IsWindowEnabled());
}

TEST_F(DestinationDirectoriesTest, SizesPastTwoGigabytesAddUp) {
    // One file of 2000000000 bytes fits a signed 32-bit number, but two of them, or the fudge of
    // 3000000000, do not.
    DestinationDirectories* dialog = OpenRetail(
        "[RETAIL.opts]\nBIG=Big,1,yes\nHUGE=Huge,1,yes\n"
        "[BIG.files]\na=file\nb=file\n[HUGE.files]\nfudge=3000000000\n"
        "[files]\na=2000000000\nb=2000000000\n");
    // 4000000000 / 1024 is exactly 3906250, while 3000000000 / 1024 = 2929687.5 rounds up to
    // 2929688.
    EXPECT_EQ(dialog->options[0]->sizeK, 3906250);
    EXPECT_EQ(dialog->options[1]->sizeK, 2929688);
    EXPECT_EQ(dialog->requiredK, 6835938);
    EXPECT_EQ(Item(dialog, 109).GetWindowText(), "3906250 K");
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "6835938 K");
}

TEST_F(DestinationDirectoriesTest, ComponentSizeRoundsUpToWholeKilobytes) {
    WriteInstallInfo(
        "[one.files]\nfudge=0x400\n[two.files]\nfudge=1025\n[none.files]\n[odd.files]\nf=file\n"
        "[files]\nf=1\n");
    // 1024 bytes are exactly 1 K, 1025 already need 2, and a single byte takes 1. An empty or
    // missing section counts as 0.
    EXPECT_EQ(DestinationDirectories::ComponentSizeK("one.files"), 1);
    EXPECT_EQ(DestinationDirectories::ComponentSizeK("two.files"), 2);
    EXPECT_EQ(DestinationDirectories::ComponentSizeK("none.files"), 0);
    EXPECT_EQ(DestinationDirectories::ComponentSizeK("odd.files"), 1);
    EXPECT_EQ(DestinationDirectories::ComponentSizeK("missing.files"), 0);
}

// Five components meet a template with four slots; this is a fatal error and not a shortened list.
TEST_F(DestinationDirectoriesTest, MoreComponentsThanSlotsEndTheRun) {
    WriteInstallInfo("[MINI.opts]\nA=a,1,yes\nB=b,1,yes\nC=c,1,yes\nD=d,1,yes\nE=e,1,yes\n");
    Variables().SetVar("VOL_NAME", "MINI");
    OpenWith<DestinationDirectories>("\"MINI_INSTALL_OPTIONS\"");
    EXPECT_TRUE(App().exitRequested);
    EXPECT_EQ(Reports(),
              "Fatal Error: The section [MINI.opts] lists 5 components, but the dialog MINI_INSTALL_OPTIONS has "
              "room for 4.\n");
}

TEST_F(DestinationDirectoriesTest, OkStoresTheDirectoryAndEveryComponent) {
    Variables().SetVar("DST", "C:\\APPS");
    DestinationDirectories* dialog = OpenRetail();
    EXPECT_EQ(Item(dialog, 1001).GetWindowText(), "C:\\APPS");
    // A starts checked, so this one click turns it off, and OK stores no.
    gui::ClickButton(Item(dialog, 108));
    gui::TypeText(Item(dialog, 1001), "C:\\MORVANE");
    EXPECT_EQ(Variables().GetVar("DST"), "C:\\APPS");  // untouched until OK
    gui::ClickButton(Item(dialog, gui::IDOK));
    EXPECT_EQ(Variables().GetVar("DST"), "C:\\MORVANE");
    EXPECT_EQ(Variables().GetVar("A"), "no");
    // B was never clicked, yet OK writes its state too.
    EXPECT_EQ(Variables().GetVar("B"), "no");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_EQ(App().currentDialog, nullptr);
}

TEST_F(DestinationDirectoriesTest, AvailableLabelFollowsTheDriveLetter) {
    DestinationDirectories* dialog = OpenRetail();
    const std::string windowsDrive = Item(dialog, 1023).GetWindowText();
    EXPECT_TRUE(windowsDrive.starts_with("C:  ")) << windowsDrive;
    EXPECT_TRUE(windowsDrive.ends_with(" K")) << windowsDrive;
    // No ":" in second place: still the Windows drive.
    gui::TypeText(Item(dialog, 1001), "D");
    EXPECT_EQ(Item(dialog, 1023).GetWindowText(), windowsDrive);
    // The label follows each typed text without waiting for the focus to leave, and shows the
    // drive letter in upper case.
    gui::TypeText(Item(dialog, 1001), "d:");
    EXPECT_TRUE(Item(dialog, 1023).GetWindowText().starts_with("D:  "));
    gui::TypeText(Item(dialog, 1001), "Q:\\APPS");
    EXPECT_EQ(Item(dialog, 1023).GetWindowText(), "invalid drive");
    // A drive that does not exist has -1 as free space, which keeps it apart from a full drive
    // with 0.
    EXPECT_EQ(dialog->freeK, -1);
}

TEST_F(DestinationDirectoriesTest, LeavingTheEditQualifiesOnTheWindowsDrive) {
    DestinationDirectories* dialog = OpenRetail();
    gui::Window& edit = Item(dialog, 1001);
    // The edit needs the focus first, because the path is completed when the focus moves away from
    // it.
    gui::SetFocus(&edit);
    gui::TypeText(edit, "APPS");
    gui::SetFocus(&Item(dialog, gui::IDOK));
    EXPECT_EQ(edit.GetWindowText(), "C:\\APPS");
    gui::SetFocus(&edit);
    // A drive without a backslash keeps its letter and only gains the backslash.
    gui::TypeText(edit, "D:APPS");
    gui::SetFocus(&Item(dialog, gui::IDOK));
    EXPECT_EQ(edit.GetWindowText(), "D:\\APPS");
}

TEST_F(DestinationDirectoriesTest, DirectoriesThatCannotBeCreatedAreRefused) {
    WriteFile(DriveC() / "AUTOEXEC.BAT", "rem\n");
    // Writing x below it makes mvxinst.ini a directory, so no file of that name can be created in
    // C:\OLD.
    WriteFile(DriveC() / "OLD" / "mvxinst.ini" / "x", "");
    // The first path runs through a file, the second names a drive that does not exist, and the
    // third is a directory where mvxinst.ini is blocked.
    for (const char* directory : {"C:\\AUTOEXEC.BAT\\X", "Q:\\APPS", "C:\\OLD"}) {
        SCOPED_TRACE(directory);
        Variables().SetVar("DST", "C:\\KEPT");
        DestinationDirectories* dialog = OpenRetail();
        gui::TypeText(Item(dialog, 1001), directory);
        gui::ClickButton(Item(dialog, gui::IDOK));
        const std::string reports = Reports();
        EXPECT_NE(reports.find(gui::OneLine(kCannotCreate)), std::string::npos) << reports;
        EXPECT_EQ(App().currentDialog, dialog);
        EXPECT_EQ(Variables().GetVar("DST"), "C:\\KEPT");
        // After the refusal the whole path is selected and focused, so new typing replaces it.
        int start = 0, end = 0;
        Item(dialog, 1001).GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<int>(std::string(directory).size()));
        EXPECT_EQ(gui::GetFocus(), &Item(dialog, 1001));
        // A refused OK leaves the dialog open, so it has to be destroyed before the next round
        // opens another.
        dialog->DestroyWindow();
    }
}

TEST_F(DestinationDirectoriesTest, TheSpaceWarningProceedsOrReturnsToTheDialog) {
    // 0x7FFFFFFFFF bytes are just under 512 GB, or 536870912 K; the warning depends on the drive
    // having less room than that.
    const std::string huge = "[RETAIL.opts]\nA=Huge,1,yes\n[A.files]\nfudge=0x7FFFFFFFFF\n";
    testing::ScriptedAnswers answers;
    std::vector<std::string> shown;
    answers.onDialog = [&](const std::string& name) { shown.push_back(name); };
    // The test presses the options dialog's buttons itself, also while the warning's loop runs.
    answers.dialogs["RETAIL_INSTALL_OPTIONS"].button = 0;

    answers.dialogs["#142"].button = gui::IDCANCEL;  // "&Change"
    Variables().SetVar("DST", "C:\\KEPT");
    DestinationDirectories* dialog = OpenRetail(huge);
    gui::TypeText(Item(dialog, 1001), "C:\\NEW");
    gui::ClickButton(Item(dialog, gui::IDOK));
    // Change keeps the dialog open and stores nothing: DST has its old value and A is still unset.
    EXPECT_EQ(App().currentDialog, dialog);
    EXPECT_EQ(Variables().GetVar("DST"), "C:\\KEPT");
    EXPECT_EQ(Variables().GetVar("A"), "");

    answers.dialogs["#142"].button = gui::IDOK;  // "&Proceed"
    // It is still the same dialog with C:\NEW in the edit, so nothing has to be typed again.
    gui::ClickButton(Item(dialog, gui::IDOK));
    EXPECT_EQ(Variables().GetVar("DST"), "C:\\NEW");
    EXPECT_EQ(Variables().GetVar("A"), "yes");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "#142"), 2);
}

TEST_F(DestinationDirectoriesTest, ConfigSectionSetsHelpFileAndContext) {
    DestinationDirectories* dialog =
        OpenRetail(std::string(kRetailInfo) + "[RETAIL.config]\nHelpFile=mvx.hlp extra\nOptHelp=42 words\nOther=1\n");
    EXPECT_EQ(App().helpFile, "mvx.hlp");
    EXPECT_EQ(dialog->helpContext, 42);
}

TEST_F(DestinationDirectoriesTest, WithoutAnOptionsSectionOkStillSetsTheDirectory) {
    Variables().SetVar("DST", "C:\\APPS");
    // With empty install information there are no components to store, but OK still completes the
    // dialog.
    DestinationDirectories* dialog = OpenRetail("");
    EXPECT_EQ(Item(dialog, 1031).GetWindowText(), "    0 K");
    gui::ClickButton(Item(dialog, gui::IDOK));
    EXPECT_EQ(Variables().GetVar("DST"), "C:\\APPS");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
}

}  // namespace
}  // namespace ui
