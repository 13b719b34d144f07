// The question every cancel goes through: "Do you want to cancel <CANCEL>?".
#pragma once

namespace platform::gui {
class Window;
}

namespace ui {

// Asks it in a Yes/No box owned by the window; true when the user answered Yes.
bool ConfirmCancel(platform::gui::Window* owner);

}  // namespace ui
