#include "platform/gui/qt/QtBackend.h"

#include "platform/gui/MessageQueue.h"
#include "platform/gui/qt/QtFrame.h"
#include "platform/gui/qt/QtMessageBox.h"
#include "platform/gui/qt/QtPeer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace platform::gui {

namespace {

constexpr char kWindowProperty[] = "platform.gui.Window";

class QtBackend final : public Backend {
public:
    QtBackend(int& argc, char** argv) : app_(argc, argv) {
        // The framework's loop decides when the program ends, not Qt's last window.
        QApplication::setQuitOnLastWindowClosed(false);
        wakeTimer_.setSingleShot(true);
        wakeTimer_.setTimerType(Qt::PreciseTimer);
    }

    bool DispatchPending() override {
        bool handled = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        handled = handled || waitHandled_;
        waitHandled_ = false;
        return handled;
    }

    void WaitMessage() override {
        // The framework's timers live in the MessageQueue; a Qt timer ends the wait when
        // the next of them is due.
        if (auto timeout = MessageQueue::Current().TimeToNextTimer())
            wakeTimer_.start(static_cast<int>(timeout->count()));
        waiting_ = true;
        const bool handled = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents |
                                                                                 QEventLoop::WaitForMoreEvents);
        waiting_ = false;
        waitHandled_ = waitHandled_ || handled;
        wakeTimer_.stop();
    }

    void Wake() override {
        // Qt counts a wake-up as an event handled; outside a wait it would restart the idle
        // count without a message, and it is not needed: the loop looks at the queue before
        // it waits.
        if (waiting_) QAbstractEventDispatcher::instance()->wakeUp();
    }

    std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title, std::uint32_t style,
                                                const Rect& rect, std::span<const std::uint8_t> icon) override {
        (void)style;  // WS_OVERLAPPEDWINDOW is what a QMainWindow is
        return std::make_unique<QtFramePeer>(window, title, rect, icon);
    }

    int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                   std::uint32_t style) override {
        return RunQtMessageBox(WidgetOf(owner), text, caption, style);
    }

    Window* Focus() const override {
        QWidget* widget = QApplication::focusWidget();
        if (!widget) widget = QApplication::activeWindow();
        return WindowOfWidget(widget);
    }

    void SetFocus(Window* window) override {
        if (QWidget* widget = WidgetOf(window)) {
            widget->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
        } else if (!window) {
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        }
    }

    int ScreenWidth() const override { return QGuiApplication::primaryScreen()->geometry().width(); }
    int ScreenHeight() const override { return QGuiApplication::primaryScreen()->geometry().height(); }

private:
    QApplication app_;
    QTimer wakeTimer_;
    // WaitMessage handles the event it waited for; the next DispatchPending reports it.
    bool waitHandled_ = false;
    bool waiting_ = false;
};

}  // namespace

QWidget* WidgetOf(const Window* window) {
    if (!window) return nullptr;
    auto* peer = dynamic_cast<QtPeer*>(window->Peer());
    return peer ? peer->Widget() : nullptr;
}

Window* WindowOfWidget(const QWidget* widget) {
    // The search stops at the top-level widget: a box or dialog without a window object of
    // its own does not belong to the window that owns it.
    for (; widget; widget = widget->parentWidget()) {
        if (void* window = widget->property(kWindowProperty).value<void*>()) return static_cast<Window*>(window);
        if (widget->isWindow()) break;
    }
    return nullptr;
}

void AttachWindow(QWidget& widget, Window* window) {
    widget.setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(window)));
}

std::unique_ptr<Backend> CreateQtBackend(int& argc, char** argv) {
    return std::make_unique<QtBackend>(argc, argv);
}

}  // namespace platform::gui
