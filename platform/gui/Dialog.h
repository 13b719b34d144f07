// Dialogs (CDialog): a top-level window and its controls made from a dialog template,
// modeless or run modally, with the initialisation hook and the dialog keys.
#pragma once

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Window.h"

#include <string>
#include <vector>

namespace platform::gui {

class Dialog : public Window {
public:
    static const RuntimeClass classDialog;
    const RuntimeClass* GetRuntimeClass() const override { return &classDialog; }

    Dialog() = default;
    // Remembers the template and parent for DoModal (CDialog's modal constructor).
    explicit Dialog(const DialogTemplate* dialogTemplate, Window* parent = nullptr)
        : template_(dialogTemplate), modalParent_(parent) {}

    // CreateDialogParamA: makes the window and its controls (hidden), sends WM_INITDIALOG
    // (OnInitDialog; true puts the focus on the first control that takes it), then shows
    // the window when the template has WS_VISIBLE. The parent owns the dialog (none: the
    // application's main window). False when the window cannot be made.
    bool Create(const DialogTemplate& dialogTemplate, Window* parent = nullptr);
    // DialogBoxParamA: creates the dialog from the template given to the constructor,
    // disables the parent (none: the main window), runs a nested modal loop without idle
    // calls until EndDialog, destroys the window, enables the parent again and returns the
    // EndDialog result; -1 when the window cannot be made, 0 when the quit message ended the loop.
    virtual int DoModal();
    // Ends a modal run with the result. A modeless dialog is destroyed instead.
    void EndDialog(int result);
    bool IsModal() const { return modal_; }
    // Whether EndDialog has ended the modal run (the window goes when the loop is left).
    bool HasEnded() const { return ended_; }

    // WM_INITDIALOG, called while the window is being created.
    virtual bool OnInitDialog() { return true; }
    // Commands IDOK and IDCANCEL (the Enter and Esc keys, the close box); the defaults end
    // the dialog with that id.
    virtual void OnOK();
    virtual void OnCancel();
    // Dialogs send the close box as IDCANCEL, as the dialog manager does.
    void OnClose() override;
    bool OnCmdMsg(int id, int notifyCode) override;

    // The template the window was made from; its name ("WELCOME") or "#number" ("#108").
    const DialogTemplate* Template() const { return template_; }
    std::string TemplateName() const;
    // Dialog units to pixels with the base units of the template's font: x and width times
    // cx / 4, y and height times cy / 8, each converted on its own and rounded as MulDiv does.
    Rect MapDialogRect(const Rect& dialogUnits) const;
    Size BaseUnits() const { return baseUnits_; }
    // DM_GETDEFID: the id of the default push button; 0 when there is none.
    int GetDefID() const;
    // Gives the focus to a control (an edit's text is selected, as the dialog manager does
    // for the Tab key).
    void GotoDlgCtrl(Window* control);
    // The control that gets the focus when the dialog does: the one that had it last, else
    // the first control with WS_TABSTOP; none when no control can take it.
    Window* ControlToFocus() const;
    // A control of this dialog has the focus now (the backends report every change).
    void ControlFocused(Window& control);

    // The dialog keys the backends hand over: Enter (the focused push button, else the
    // default button, else IDOK), Esc (IDCANCEL), Tab and Shift+Tab (the next control
    // with WS_TABSTOP in template order), the arrow keys (the next or previous control of
    // the focused control's group, which starts at a control with WS_GROUP), F1 (the Help
    // command to the main window). True when the key was a dialog key.
    bool HandleDialogKey(int virtualKey, bool shift);
    // A character typed with Alt, or alone while the focus is on a control that does not
    // take characters (a button, a check box): the control whose text marks that letter
    // with "&" after the focused one, in template order, acts as the dialog manager has it.
    // A push button is clicked, a check box takes the focus and is clicked, a static text
    // or group box gives the focus to the next control with WS_TABSTOP. True when one did.
    bool HandleMnemonic(char letter, bool alt);

    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // WM_SETFOCUS on the dialog itself: the focus goes on to ControlToFocus, as the dialog
    // manager does, so that keys never land on a dialog without a focused control.
    void OnSetFocus(Window* oldFocus) override;

private:
    Window* FirstTabStop() const;
    std::vector<Window*> TabStops() const;
    Window* NextInGroup(Window* from, bool previous) const;
    bool IsPress(int id, int notifyCode) const;
    bool CanCancel() const;
    void Shown();
    void Ended();

    const DialogTemplate* template_ = nullptr;
    Window* modalParent_ = nullptr;
    // The control that had the focus last, by handle: it may be gone since.
    WindowHandle focusControl_ = 0;
    Size baseUnits_{6, 13};
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
    // For the answers (DialogAnswers.h): whether it was shown, its record, the buttons
    // pressed so far and the one being handled now.
    bool shown_ = false;
    int recorded_ = 0;
    std::vector<int> presses_;
    int currentPress_ = 0;
};

// The name of a template as scripts give it: its name, or "#" and its number.
std::string TemplateName(const DialogTemplate& dialogTemplate);

// Whether the window is a push button (plain or default), the kind Enter and answers press.
bool IsPushButton(const Window* window);

// F1 anywhere in a dialog or message box: the Help command to the application's main window.
void SendHelpCommand();

}  // namespace platform::gui
