#include "platform/gui/UserInput.h"

#include "platform/gui/Dialog.h"
#include "platform/gui/Window.h"

namespace platform::gui {

bool ClickButton(Window& button) {
    if (!button.IsWindow() || !button.IsWindowEnabled()) return false;
    if (button.Kind() == ControlKind::CheckBox)
        button.SetCheck(button.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    ButtonClicked(button);
    return true;
}

void ButtonClicked(Window& button) {
    if (Window* parent = button.GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED), button.GetSafeHwnd());
}

bool TypeText(Window& edit, const std::string& text) {
    if (!edit.IsWindow() || !edit.IsWindowEnabled()) return false;
    // Setting an edit's text raises EN_CHANGE, which is what typing does too.
    edit.SetWindowText(text);
    return true;
}

void EditChanged(Window& edit) {
    if (Window* parent = edit.GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(edit.GetDlgCtrlID(), EN_CHANGE), edit.GetSafeHwnd());
}

void FocusChanged(Window* lost, Window* gained) {
    // Handles, not pointers: the first message may destroy the other window.
    const WindowHandle lostHandle = lost ? lost->GetSafeHwnd() : 0;
    const WindowHandle gainedHandle = gained ? gained->GetSafeHwnd() : 0;
    if (Window* window = Window::FromHandle(lostHandle)) window->SendMessage(WM_KILLFOCUS, gainedHandle);
    Window* window = Window::FromHandle(gainedHandle);
    if (window == nullptr) return;
    // The dialog remembers it, to give it back when the dialog is active again.
    if (auto* dialog = dynamic_cast<Dialog*>(window->GetParent())) dialog->ControlFocused(*window);
    window->SendMessage(WM_SETFOCUS, lostHandle);
}

void MouseInput(Window& window, std::uint32_t message, unsigned flags, Point point) {
    Window* target = Window::GetCapture();
    if (target == nullptr) target = &window;
    if (target != &window) point = target->ScreenToClient(window.ClientToScreen(point));
    target->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
}

}  // namespace platform::gui
