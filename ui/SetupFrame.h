// The maximised background window of the whole run: its title, icon, picture and close box.
#pragma once

#include "platform/gui/Window.h"
#include "ui/MetafilePicture.h"

namespace ui {

class SetupFrame : public platform::gui::Window {
public:
    SetupFrame();

    // The close box asks the cancel question; Yes ends the run as a cancelled dialog does.
    void OnClose() override;
    // The Help command that F1 sends goes on to the script dialog on screen.
    bool OnCommand(int id, int notifyCode) override;
    // The application's picture, stretched over the whole client area.
    void OnPaint(platform::gui::Painter& painter) override;

private:
    // Resource 101, loaded with the window.
    MetafilePicture picture_;
};

}  // namespace ui
