// What frames and dialogs of the Qt backend share: a top-level widget whose title is the
// window's text and whose frame is the window's rectangle.
#pragma once

#include "platform/gui/qt/QtPeer.h"

#include <string>

namespace platform::gui {

class QtTopLevelPeer : public QtPeer {
public:
    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool IsVisible() const override;
    // The frame's place and size on the screen, title bar and borders included.
    Rect WindowRect() const override;
};

}  // namespace platform::gui
