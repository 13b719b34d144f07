// The Help button of a DialogWithHelp: remembers where the focus was before it took it, so
// that the focus can go back there after the help is shown.
#pragma once

#include "platform/gui/Window.h"

namespace ui {

class DialogWithHelp;

class HelpButton : public platform::gui::Window {
public:
    explicit HelpButton(DialogWithHelp& dialog) : dialog_(dialog) {}

    void OnSetFocus(platform::gui::Window* oldFocus) override;

private:
    DialogWithHelp& dialog_;
};

}  // namespace ui
