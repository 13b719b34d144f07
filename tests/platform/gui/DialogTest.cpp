// Dialogs from templates on the headless backend: controls, places, routing, notifications,
// modal runs, and the unattended answers.
#include "DialogFixture.h"
#include "HeadlessFixture.h"
#include "TestApp.h"
#include "platform/gui/Answers.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageLoop.h"
#include "platform/gui/UserInput.h"

#include <gtest/gtest.h>

namespace platform::gui::test {
namespace {

// Gives the tests a main frame to own their dialogs. The log is declared before the frame because
// the frame is built on it and must go first.
class DialogTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(frame_.Create());
    }
    void TearDown() override {
        // A test may have destroyed the frame itself. If not, it has to go while the headless
        // backend is still up.
        if (frame_.IsWindow()) frame_.DestroyWindow();
        HeadlessTest::TearDown();
    }
    Log frameLog_;
    RecordingFrame frame_{frameLog_};
};

TEST_F(DialogTest, ControlsHaveIdsKindsTextsAndPlacesInPixels) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    // 6 x 13 base units: x and width * 6 / 4, y and height * 13 / 8, each rounded.
    EXPECT_EQ(dialog.BaseUnits(), (Size{6, 13}));
    // 170 * 6 / 4 = 255, and 100 * 13 / 8 = 162.5, which rounds up to 163.
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, 255, 163}));
    struct Case {
        int id;
        ControlKind kind;
        Rect rect;
    };
    // Position and size are rounded separately, then added. For control 130, the top is 4 * 13 / 8
    // = 6.5, so 7, and the height is 12 * 13 / 8 = 19.5, so 20, which puts the bottom at 27;
    // converting the bottom edge 16 directly would give 26.
    const Case cases[] = {
        {130, ControlKind::Edit, {72, 7, 222, 27}},        {108, ControlKind::CheckBox, {15, 52, 105, 68}},
        {107, ControlKind::TextBox, {6, 88, 231, 121}},    {1, ControlKind::DefPushButton, {6, 130, 81, 153}},
        {2, ControlKind::PushButton, {90, 130, 165, 153}},
    };
    for (const Case& c : cases) {
        Window* control = dialog.GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->Kind(), c.kind) << c.id;
        EXPECT_EQ(control->WindowRect(), c.rect) << c.id;
        EXPECT_EQ(control->GetParent(), &dialog);
    }
    EXPECT_EQ(dialog.Children().size(), std::size(kControls));
    // The label and the group box share the id -1, so they are found by their place in the
    // template.
    EXPECT_EQ(dialog.Children()[0]->Kind(), ControlKind::StaticRight);
    EXPECT_EQ(dialog.Children()[2]->Kind(), ControlKind::GroupBox);
    EXPECT_EQ(dialog.GetDlgItemText(1000), "&Help");
    EXPECT_EQ(dialog.GetWindowText(), "Test");
    EXPECT_EQ(dialog.GetDefID(), 1);
    EXPECT_EQ(dialog.TemplateName(), "TESTDLG");
    EXPECT_EQ(TemplateName(kHiddenDialog), "#108");
    // OnInitDialog comes before the first focus notification, hence the first entry.
    EXPECT_EQ(dialog.log.front(), "init 8");
    // Shown (WS_VISIBLE) with the focus on the first tab stop.
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(130));
    dialog.DestroyWindow();
}

TEST_F(DialogTest, CentringFollowsTheFormula) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    dialog.CenterWindow();
    // The expected place is worked out from the two actual rectangles, so the test does not depend
    // on the frame's size. The dialog is centred on its owner, and the halves are integer
    // divisions.
    const Rect outer = frame_.WindowRect();
    const Rect own = dialog.WindowRect();
    EXPECT_EQ(own.left, outer.left + (outer.Width() - own.Width()) / 2);
    EXPECT_EQ(own.top, outer.top + (outer.Height() - own.Height()) / 2);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, NotificationsReachTheDialog) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    // Drops the entries from opening the dialog: the init line and the first focus notification.
    dialog.log.clear();
    Window& edit = *dialog.GetDlgItem(130);
    Window& check = *dialog.GetDlgItem(108);

    TypeText(edit, "C:\\MAIL");
    dialog.SetDlgItemText(130, "D:\\");  // the program's own change notifies too
    ASSERT_TRUE(ClickButton(check));
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // Takes the focus away from the edit control, which gives the 512 (EN_KILLFOCUS) in the list.
    // The click just before did not move the focus.
    SetFocus(&check);
    check.EnableWindow(false);
    // A disabled button refuses the click and sends nothing, so "command 108 0" appears only once.
    EXPECT_FALSE(ClickButton(check));
    // Typing the seven characters of the path gives a single EN_CHANGE (768); the second one comes
    // from SetDlgItemText.
    const std::vector<std::string> expected = {"command 130 768", "command 130 768", "command 108 0",
                                               "command 130 512"};
    EXPECT_EQ(dialog.log, expected);
    EXPECT_EQ(edit.GetWindowText(), "D:\\");
    SetFocus(&edit);
    EXPECT_EQ(dialog.log.back(), "command 130 256");  // EN_SETFOCUS
    dialog.DestroyWindow();
}

TEST_F(DialogTest, SelectionOfAnEdit) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    Window& edit = *dialog.GetDlgItem(130);
    edit.SetWindowText("APPS");
    struct Case {
        int start, end, wantStart, wantEnd;
    };
    // On the four characters of "APPS", an end of -1 means the end of the text (0 to 4), a
    // reversed pair is put in order (3, 1 becomes 1, 3), and an end past the text is cut to its
    // length (2, 99 becomes 2, 4).
    for (const Case& c : {Case{0, -1, 0, 4}, Case{1, 3, 1, 3}, Case{3, 1, 1, 3}, Case{2, 99, 2, 4}}) {
        edit.SetSel(c.start, c.end);
        // The start is in the low word and the end in the high word: a selection from 1 to 3 comes
        // back as 0x00030001.
        const auto packed = edit.SendMessage(EM_GETSEL);
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(packed)), c.wantStart);
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(packed)), c.wantEnd);
    }
    dialog.DestroyWindow();
}

// A dialog with a command map of its own ahead of the framework's.
class MappedDialog : public Dialog {
public:
    bool OnCmdMsg(int id, int code) override {
        static constexpr CommandEntry<MappedDialog> kMap[] = {
            OnCommandIds<MappedDialog>(3, 7, &MappedDialog::OnEnd),
            OnNotify<MappedDialog>(EN_CHANGE, 130, &MappedDialog::OnChanged),
            OnCommandId<MappedDialog>(1000, &MappedDialog::OnHelp),
        };
        // The class's own map is asked first, and the framework sees only what the map did not
        // take. That fallback is what keeps OK and Cancel working.
        return RouteCommand<MappedDialog>(*this, kMap, id, code) || Dialog::OnCmdMsg(id, code);
    }
    // A handler for a range is given the id, since it serves several; the handlers for a single id
    // take no argument.
    void OnEnd(int id) { ended.push_back(id); }
    void OnChanged() { ++changes; }
    void OnHelp() { ++helps; }
    std::vector<int> ended;
    int changes = 0;
    int helps = 0;
};

TEST_F(DialogTest, CommandMapsRouteByIdAndCode) {
    MappedDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    // The range 3 to 7 includes its upper end, so 7 is taken and 8 is not.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED));      // outside the range
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(130, EN_KILLFOCUS));  // a code the map does not take
    TypeText(*dialog.GetDlgItem(130), "x");
    // The high word is 1 here and 0 for a click; the entry for command 1000 must accept this form
    // too.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1000, 1));  // the accelerator form, as F1 sends it
    EXPECT_EQ(dialog.ended, std::vector<int>{7});
    EXPECT_EQ(dialog.changes, 1);
    EXPECT_EQ(dialog.helps, 1);
    // IDCANCEL falls through to the framework, which ends a modeless dialog.
    ClickButton(*dialog.GetDlgItem(2));
    EXPECT_FALSE(dialog.IsWindow());
}

TEST_F(DialogTest, DialogKeys) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    // Tab goes through the WS_TABSTOP controls in template order and wraps.
    const int order[] = {108, 107, 1, 2, 1000, 130};
    for (int id : order) {
        dialog.HandleDialogKey(VK_TAB, false);
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(id)) << id;
    }
    // True stands for Shift: from 130 the focus goes backwards and wraps to the last tab stop.
    dialog.HandleDialogKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(1000));
    // Enter on a focused push button presses it; elsewhere the default button.
    dialog.log.clear();
    // The focus is on Help, so Enter presses 1000. With no onHelp set this leaves the dialog open,
    // which the next step needs.
    dialog.HandleDialogKey(VK_RETURN, false);
    SetFocus(dialog.GetDlgItem(130));
    // Removes the Help command and the focus notification, so that the list below holds only what
    // the second Enter does.
    dialog.log.clear();
    dialog.HandleDialogKey(VK_RETURN, false);
    // IDOK ends a modeless dialog by destroying it.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"command 1 0", "PostNcDestroy"}));
}

TEST_F(DialogTest, EscapeIsCancelAndF1IsTheHelpCommandOfTheMainWindow) {
    RecordingApp app;  // the main window is the one that gets the Help command
    ASSERT_TRUE(app.frame.Create());
    // Set by hand, since this test never calls Run.
    app.SetMainWindow(&app.frame);
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &app.frame));
    dialog.HandleDialogKey(VK_F1, false);
    // F1 goes to the main window as a command of its own; the dialog's Help button 1000 is not
    // pressed.
    EXPECT_EQ(app.log, std::vector<std::string>{"command 57669"});
    dialog.GetDlgItem(2)->EnableWindow(false);
    dialog.HandleDialogKey(VK_ESCAPE, false);
    EXPECT_TRUE(dialog.IsWindow());  // a disabled Cancel button refuses Esc
    dialog.GetDlgItem(2)->EnableWindow(true);
    dialog.HandleDialogKey(VK_ESCAPE, false);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(dialog.log.back(), "PostNcDestroy");
    app.SetMainWindow(nullptr);  // its end would post the quit message for later tests
    app.frame.DestroyWindow();
}

// Ends the run from a posted message, counts idle calls meanwhile.
TEST_F(DialogTest, ModalRunEndsWithEndDialogWithoutIdleCalls) {
    RecordingApp app;
    int result = 0;
    class Modal : public Dialog {
    public:
        using Dialog::Dialog;
        bool OnInitDialog() override {
            // Posted, not sent: the command waits in the queue until the modal loop takes it, so
            // the dialog is ended from inside its own run.
            PostMessage(WM_COMMAND, MAKEWPARAM(4, BN_CLICKED));
            return true;
        }
        bool OnCommand(int id, int code) override {
            if (id == 4) {
                // Read while the dialog is running, when the owner must be disabled. The field
                // starts as true, so "disabled" in the log can only come from this line.
                ownerEnabled = GetParent()->IsWindowEnabled();
                // The value passed here is what DoModal returns, hence the result 4.
                EndDialog(id);
                return true;
            }
            return Dialog::OnCommand(id, code);
        }
        bool ownerEnabled = true;
    };
    Modal* modal = nullptr;
    app.onIdle = [&](long count) {
        // Starts the dialog once, on the second idle call; the pointer serves as the flag that it
        // has been started.
        if (count == 1 && !modal) {
            Modal dialog(&kHiddenDialog, &app.frame);
            modal = &dialog;
            app.log.push_back("modal");
            result = dialog.DoModal();
            app.log.push_back("ended " + std::to_string(result) + (dialog.ownerEnabled ? " enabled" : " disabled"));
            EXPECT_FALSE(dialog.IsWindow());
            PostQuitMessage(0);
        }
        return true;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(result, 4);
    const auto modalAt = std::find(app.log.begin(), app.log.end(), "modal");
    // The "modal" entry is written just before DoModal and the "ended" entry just after it, so an
    // idle call made during the run would stand between the two.
    ASSERT_NE(modalAt, app.log.end());
    // No idle call between the start of the run and its end.
    EXPECT_EQ(*(modalAt + 1), "ended 4 disabled");
    // The owner is enabled again once the modal run is over.
    EXPECT_TRUE(app.frame.IsWindowEnabled());
}

TEST_F(DialogTest, DestroyingTheOwnerDestroysTheDialogsItOwnsFirst) {
    RecordingDialog outer;
    RecordingDialog inner;
    ASSERT_TRUE(outer.Create(kTestDialog, &frame_));
    // Builds a chain in which the frame owns outer and outer owns inner, so destroying the frame
    // has to reach down two levels.
    ASSERT_TRUE(inner.Create(kTestDialog, &outer));
    outer.log.clear();
    inner.log.clear();
    ::testing::internal::CaptureStderr();
    frame_.DestroyWindow();
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outer.IsWindow());
    EXPECT_FALSE(inner.IsWindow());
    // The destroy notice is the only entry: the dialogs are not closed through their Cancel
    // command.
    EXPECT_EQ(inner.log, std::vector<std::string>{"PostNcDestroy"});
    EXPECT_EQ(outer.log, std::vector<std::string>{"PostNcDestroy"});
    // A dialog that went with its owner was not answered: no line for it.
    EXPECT_EQ(output, "");
}

TEST_F(DialogTest, SubclassingHandsTheWindowToANewObject) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialog, &frame_));
    class HelpButton : public Window {
    public:
        void OnSetFocus(Window* previous) override {
            saved = previous;
            Window::OnSetFocus(previous);
        }
        void PostNcDestroy() override { ++*destroyed; }
        Window* saved = nullptr;
        // The count is kept in the test and reached through this pointer, which has to be set
        // before the window is destroyed.
        int* destroyed = nullptr;
    };
    int destroyed = 0;
    HelpButton button;
    button.destroyed = &destroyed;
    // The handle is taken before the change, to show that the window stays the same and only the
    // object behind it is replaced; its text is kept as well.
    const WindowHandle handle = dialog.GetDlgItem(1000)->GetSafeHwnd();
    ASSERT_TRUE(button.SubclassDlgItem(1000, dialog));
    EXPECT_EQ(dialog.GetDlgItem(1000), &button);
    EXPECT_EQ(Window::FromHandle(handle), &button);
    EXPECT_EQ(button.GetWindowText(), "&Help");
    // Puts the focus on a known control first, so that the window passed to OnSetFocus as the
    // previous one can be checked.
    SetFocus(dialog.GetDlgItem(130));
    SetFocus(&button);
    EXPECT_EQ(button.saved, dialog.GetDlgItem(130));
    dialog.log.clear();
    // The replaced button still reports its clicks to the dialog under its old id.
    ClickButton(button);
    EXPECT_EQ(dialog.log, std::vector<std::string>{"command 1000 0"});
    // Must happen while the button object still exists, because the dialog's child is now that
    // object. Its PostNcDestroy is called once, through the new class.
    dialog.DestroyWindow();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace platform::gui::test
