// What a user does to windows, as the backends report it (and as unattended runs and tests
// act): the same notifications follow as with Win32's controls.
#pragma once

#include "platform/gui/Geometry.h"

#include <cstdint>
#include <string>

namespace platform::gui {

class Window;

// A click on a button: an automatic check box toggles first; then the parent gets
// WM_COMMAND with BN_CLICKED. A disabled or hidden button does nothing (false).
bool ClickButton(Window& button);
// The peer's button has been clicked and has already changed its own check state.
void ButtonClicked(Window& button);
// Typing that replaces an edit's text: the text changes and the parent gets EN_CHANGE.
bool TypeText(Window& edit, const std::string& text);
// The peer's edit text has been changed by the user: EN_CHANGE to the parent.
void EditChanged(Window& edit);
// The keyboard focus moved: WM_KILLFOCUS to the one that lost it, WM_SETFOCUS to the one
// that got it (either may be none).
void FocusChanged(Window* lost, Window* gained);
// A mouse message for the window under the pointer, in its client pixels; while a window
// has the capture it gets the message instead, in its own client pixels.
void MouseInput(Window& window, std::uint32_t message, unsigned flags, Point point);

}  // namespace platform::gui
