#include "platform/gui/qt/QtBackend.h"

#include "platform/gui/Dialog.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/UserInput.h"
#include "platform/gui/qt/IdleBudget.h"
#include "platform/gui/qt/QtControl.h"
#include "platform/gui/qt/QtDialog.h"
#include "platform/gui/qt/QtFrame.h"
#include "platform/gui/qt/QtMessageBox.h"
#include "platform/gui/qt/QtPeer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstdio>

namespace platform::gui {

namespace {

constexpr char kWindowProperty[] = "platform.gui.Window";

// How long the idle calls of the main loop may go on without a pass over Qt's event
// sources: a click or a timer of Qt waits at most this long and the command that is
// running, and between two commands as before.
constexpr auto kIdleBudget = std::chrono::milliseconds(4);

// Qt's debug, info and warning messages speak to the developers of Qt programs (the runtime
// directory it chose for itself when XDG_RUNTIME_DIR is unset, what a platform plugin cannot
// do); the engine's standard error is the user's, and every line on it is the engine's own.
// Critical and fatal messages still go out. Setting a runtime directory of our own instead
// would change the environment that scripts and the programs they start see.
QtMessageHandler qtHandler = nullptr;

void KeepQtQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    if (qtHandler != nullptr) {
        qtHandler(type, context, message);
    } else {
        std::fputs((qFormatLogMessage(type, context, message) + '\n').toLocal8Bit().constData(), stderr);
    }
}

// Before the application object, whose start-up already warns; once per process, as a later
// backend would otherwise hand the messages to this handler itself.
int& QuietArgc(int& argc) {
    static const bool installed = [] {
        qtHandler = qInstallMessageHandler(KeepQtQuiet);
        return true;
    }();
    (void)installed;
    return argc;
}

class QtBackend final : public Backend {
public:
    QtBackend(int& argc, char** argv) : app_(QuietArgc(argc), argv) {
        // The framework's loop decides when the program ends, not Qt's last window.
        QApplication::setQuitOnLastWindowClosed(false);
        wakeTimer_.setSingleShot(true);
        wakeTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&app_, &QApplication::focusChanged, &app_, [](QWidget* old, QWidget* now) {
            if (now != nullptr) {
                ShowFocusMarks(*now->window());
                now->update();
            }
            Window* lost = WindowOfWidget(old);
            Window* gained = WindowOfWidget(now);
            if (lost != gained) FocusChanged(lost, gained);
        });
    }

    bool DispatchPending() override {
        // Between idle calls the pass is skipped while the budget lasts. A wait that
        // handled an event is reported at once; a modal loop loses nothing either way,
        // as it waits in WaitMessage, which handles whatever Qt has, when this finds nothing.
        if (!waitHandled_ && !idleBudget_.Spent()) return false;
        // Widgets of destroyed windows go here, outside the events that destroyed them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool handled = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        // A pass that handled events may have caused more: the next call looks again.
        if (handled)
            idleBudget_.End();
        else
            idleBudget_.Start();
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
        const bool handled =
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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

    void WakeFromAnyThread() override {
        // Thread-safe in Qt; a wake-up that finds the loop busy only counts as one more event.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
            dispatcher->wakeUp();
    }

    std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title, std::uint32_t style,
                                                const Rect& rect, std::span<const std::uint8_t> icon) override {
        (void)style;  // WS_OVERLAPPEDWINDOW is what a QMainWindow is
        return std::make_unique<QtFramePeer>(window, title, rect, icon);
    }

    std::unique_ptr<WindowPeer> CreateDialogPeer(Dialog& dialog, const std::string& caption, std::uint32_t style,
                                                 const Rect& client, Window* owner) override {
        (void)style;  // pop-up, caption, system menu and modal frame are what a Qt dialog window is
        return std::make_unique<QtDialogPeer>(dialog, caption, client, owner);
    }

    std::unique_ptr<WindowPeer> CreateControlPeer(Window& control, Window& parent, ControlKind kind,
                                                  const std::string& text, std::uint32_t style,
                                                  const Rect& rect) override {
        QWidget* parentWidget = WidgetOf(&parent);
        if (!parentWidget) return nullptr;
        return std::make_unique<QtControlPeer>(control, *parentWidget, kind, text, style, rect);
    }

    Size DialogBaseUnits(std::string_view fontName, int pointSize) const override {
        (void)fontName;  // the one dialog font stands in for every face
        // GdiGetCharDimensions: the average width of the 52 letters, rounded; the line height.
        const QFontMetrics metrics(DialogFont(pointSize));
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        return Size{(letters / 26 + 1) / 2, metrics.height()};
    }

    int MessageBox(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style,
                   std::optional<int> answer) override {
        if (answer) return *answer;  // a replay answers without showing the box
        return RunQtMessageBox(WidgetOf(owner), text, caption, style);
    }

    Window* Focus() const override {
        QWidget* widget = QApplication::focusWidget();
        if (!widget) widget = QApplication::activeWindow();
        return WindowOfWidget(widget);
    }

    void SetFocus(Window* window) override {
        if (QWidget* widget = WidgetOf(window)) {
            if (widget->window()->isVisible()) widget->activateWindow();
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
    IdleBudget idleBudget_{kIdleBudget};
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

void ShowFocusMarks(QWidget& window) { window.setAttribute(Qt::WA_KeyboardFocusChange); }

void AttachWindow(QWidget& widget, Window* window) {
    widget.setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(window)));
}

std::unique_ptr<Backend> CreateQtBackend(int& argc, char** argv) { return std::make_unique<QtBackend>(argc, argv); }

}  // namespace platform::gui
