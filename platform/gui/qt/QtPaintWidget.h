// A widget whose window paints itself through the Painter (WM_PAINT) and gets the mouse
// messages: custom controls and the client area of frames.
#pragma once

#include "platform/gui/Geometry.h"

#include <QWidget>

namespace platform::gui {

class Window;

class QtPaintWidget final : public QWidget {
public:
    QtPaintWidget(Window& window, QWidget* parent);

    void SetWindow(Window* window) { window_ = window; }
    // InvalidateRect: a repaint of the part (none: all), erased first when asked.
    void Invalidate(const Rect* rect, bool erase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Mouse(std::uint32_t message, QMouseEvent* event);

    Window* window_;
    bool erase_ = true;
};

}  // namespace platform::gui
