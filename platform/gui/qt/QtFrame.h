// Frame windows of the Qt backend: a top-level QMainWindow whose close box goes to
// Window::OnClose.
#pragma once

#include "platform/gui/qt/QtTopLevelPeer.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <span>

namespace platform::gui {

class QtPaintWidget;

class QtFrameWidget final : public QMainWindow {
public:
    explicit QtFrameWidget(Window& window);

    void SetWindow(Window& window);
    // The client area: painted by the window through the Painter.
    QtPaintWidget* Client() const;

    // The window is gone: the widget goes too, at once or, inside its own close event,
    // when that event is over.
    void Dispose();
    bool IsEnabledForInput() const { return enabled_; }
    void SetEnabledForInput(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Window* window_;
    bool enabled_ = true;
    bool inClose_ = false;
};

class QtFramePeer final : public QtTopLevelPeer {
public:
    QtFramePeer(Window& window, const std::string& title, const Rect& rect, std::span<const std::uint8_t> icon);
    ~QtFramePeer() override;

    void Attach(Window& window) override;
    void Show(int showCommand) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Point ClientOrigin() const override;
    Rect ClientRect() const override;
    void Move(const Rect& rect) override;
    void Invalidate(const Rect* rect, bool erase) override;
    void Destroy() override;
    QWidget* Widget() const override { return widget_; }

private:
    QPointer<QtFrameWidget> widget_;
};

}  // namespace platform::gui
