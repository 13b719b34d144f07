// A small dialog template with one control of each kind the program's templates use.
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/DialogTemplate.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::gui::test {

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

// The order is part of the tests: Tab follows it, children are looked up by index, and "init 8"
// counts the entries. The two controls with id -1 can only be reached by index.
inline const ControlTemplate kControls[] = {
    {-1, "STATIC", "&Name:", kChild | SS_RIGHT, 4, 6, 40, 8},
    {130, "EDIT", "", kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 48, 4, 100, 12},
    {-1, "BUTTON", "Options", kChild | BS_GROUPBOX, 4, 20, 150, 30},
    {108, "BUTTON", "&Core", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 10, 32, 60, 10},
    {107, "EDIT", "", kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 54, 150, 20},
    {1, "BUTTON", "&OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 80, 50, 14},
    {2, "BUTTON", "&Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 60, 80, 50, 14},
    {1000, "BUTTON", "&Help", kChild | BS_PUSHBUTTON | WS_TABSTOP, 116, 80, 50, 14},
};

// Places and sizes are in dialog units, not pixels; 170 x 100 becomes 255 x 163 pixels at the
// headless font's base units.
inline const DialogTemplate kTestDialog = {"TESTDLG",
                                           0,
                                           "Test",
                                           DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                           10,
                                           20,
                                           170,
                                           100,
                                           "MS Sans Serif",
                                           8,
                                           kControls};
// Has a number instead of a name, and no WS_VISIBLE.
inline const DialogTemplate kHiddenDialog = {
    "", 108, "Hidden", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 170, 100, "MS Sans Serif", 8, kControls};

// A dialog that writes down every command and focus notification it gets.
class RecordingDialog : public Dialog {
public:
    // Logs first, so that a command which closes the dialog is on record before "PostNcDestroy".
    // With onHelp set, id 1000 stops here; anything else goes on to the framework, which ends the
    // dialog for OK and Cancel.
    bool OnCommand(int id, int notifyCode) override {
        log.push_back("command " + std::to_string(id) + " " + std::to_string(notifyCode));
        if (id == 1000 && onHelp) {
            onHelp();
            return true;
        }
        return Dialog::OnCommand(id, notifyCode);
    }
    bool OnInitDialog() override {
        // The controls already exist at this point, so the count covers the whole template.
        log.push_back("init " + std::to_string(Children().size()));
        return initResult;
    }
    // Only logs and frees nothing, since the tests keep these dialogs on the stack and read the
    // log after the window is gone.
    void PostNcDestroy() override { log.push_back("PostNcDestroy"); }

    std::vector<std::string> log;
    // True leaves the first focus to the framework.
    bool initResult = true;
    std::function<void()> onHelp;
    // Filled by a test's own onHelp, not by this class.
    std::vector<int> boxAnswers;
};

}  // namespace platform::gui::test
