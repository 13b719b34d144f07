// MessageBoxA on Qt: a QMessageBox with the buttons, icon, default and Esc of the style,
// run in the framework's nested modal loop.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace platform::gui {

int RunQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, std::uint32_t style);

}  // namespace platform::gui
