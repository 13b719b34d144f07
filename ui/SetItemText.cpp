/*
 * Formats a text and sets it on a dialog's control; SetItemTextById only loads the format and
 * passes it on to SetItemText.
 */
#include "ui/SetItemText.h"

#include "engine/StringTable.h"
#include "platform/gui/Window.h"

namespace ui {

void SetItemText(platform::gui::Window& dialog, int controlId, std::string_view format, engine::FormatArgs args) {
    dialog.SetDlgItemText(controlId, engine::FormatText(format, args));
}

void SetItemTextById(platform::gui::Window& dialog, int controlId, int stringId, engine::FormatArgs args) {
    SetItemText(dialog, controlId, engine::LoadString(stringId), args);
}

}  // namespace ui
