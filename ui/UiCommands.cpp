/*
 * Offers the table of script words with their handlers, and ties two window class names to the
 * runtime classes of the controls behind them.
 */
#include "ui/UiCommands.h"

#include "ui/ControlClassMap.h"
#include "ui/DialogCommand.h"
#include "ui/MessageCommands.h"
#include "ui/SpinControl.h"
#include "ui/Thermometer.h"

namespace ui {

namespace {

constexpr engine::CommandEntry kUiCommands[] = {
    {"dialog", DialogCommand},
    {"helpfile", HelpFileCommand},
    {"message", MessageCommand},
    {"title", TitleCommand},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const engine::CommandEntry> UiCommands() { return kUiCommands; }

void RegisterControlClasses() {
    RegisterControlClass(platform::gui::WindowClass{"THERMO", 0, {}}, Thermometer::classThermometer);
    RegisterControlClass(platform::gui::WindowClass{"KRTSPIN", platform::gui::IDC_ARROW, {}},
                         SpinControl::classSpinControl);
}

}  // namespace ui
