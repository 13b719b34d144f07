// Formatted texts for dialog controls, cut to the 255 characters a control's buffer holds.
#pragma once

#include "engine/WinFormat.h"

#include <string_view>

namespace platform::gui {
class Window;
}

namespace ui {

// Formats with the wvsprintfA rules and sets the text of the dialog's control.
void SetItemText(platform::gui::Window& dialog, int controlId, std::string_view format, engine::FormatArgs args = {});
// The same with the format taken from the string table.
void SetItemTextById(platform::gui::Window& dialog, int controlId, int stringId, engine::FormatArgs args = {});

}  // namespace ui
