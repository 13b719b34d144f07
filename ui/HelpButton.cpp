/*
 * Notes in savedFocus which window the button takes the focus from; null keeps the earlier handle.
 */
#include "ui/HelpButton.h"

#include "ui/DialogWithHelp.h"

namespace ui {

void HelpButton::OnSetFocus(platform::gui::Window* oldFocus) {
    if (oldFocus != nullptr) dialog_.savedFocus = oldFocus->GetSafeHwnd();
    Window::OnSetFocus(oldFocus);
}

}  // namespace ui
