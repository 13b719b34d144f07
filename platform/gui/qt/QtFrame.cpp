/*
 * Backs a frame window with a main window whose central widget is the painted client area. The
 * peer forwards calls to the widget through a QPointer, so they become no-ops or return empty
 * values once the widget is gone. Closing runs through window_ and inClose_: closeEvent asks the
 * window, the window may destroy its peer during that call, and Dispose then leaves the deletion
 * to closeEvent.
 */
#include "platform/gui/qt/QtFrame.h"

#include "platform/gui/qt/QtPaintWidget.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>

namespace platform::gui {

namespace {

// All the sizes that an .ico file holds.
QIcon IconFromIco(std::span<const std::uint8_t> bytes) {
    QIcon icon;
    if (bytes.empty()) return icon;
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // imageCount() is 0 or negative when the format can't tell, and the floor of 1 still tries one
    // read.
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QtFrameWidget::QtFrameWidget(Window& window) : window_(&window) {
    AttachWindow(*this, &window);
    setCentralWidget(new QtPaintWidget(window, this));
}

void QtFrameWidget::SetWindow(Window& window) {
    window_ = &window;
    AttachWindow(*this, &window);
    Client()->SetWindow(&window);
    AttachWindow(*Client(), &window);
}

// The static cast holds because the constructor installs a QtPaintWidget as the central widget.
QtPaintWidget* QtFrameWidget::Client() const { return static_cast<QtPaintWidget*>(centralWidget()); }

// Both widgets forget the window before hide() and delete, so events sent on the way out find no
// window to call. Outside a close event the object is gone on return, and callers must not touch
// it again.
void QtFrameWidget::Dispose() {
    window_ = nullptr;
    AttachWindow(*this, nullptr);
    Client()->SetWindow(nullptr);
    AttachWindow(*Client(), nullptr);
    if (inClose_) return;  // closeEvent deletes the widget once it is safe
    hide();
    delete this;
}

void QtFrameWidget::SetEnabledForInput(bool enabled) {
    // Disabling the top-level widget would disable the boxes and dialogs it owns too (Qt
    // propagates it to child windows, Win32 does not), so only the client area goes grey
    // and the close box is refused.
    enabled_ = enabled;
    centralWidget()->setEnabled(enabled);
}

void QtFrameWidget::closeEvent(QCloseEvent* event) {
    // WM_CLOSE: the window decides. Qt's close goes ahead only when OnClose destroyed it.
    event->ignore();
    if (!window_ || !enabled_) return;
    // Makes a Dispose() called from inside OnClose return early; deleting the widget there would
    // pull it from under this running handler.
    inClose_ = true;
    window_->OnClose();
    inClose_ = false;
    // A null window_ is the sign that Dispose() ran during OnClose.
    if (!window_) {
        event->accept();
        deleteLater();
    }
}

QtFramePeer::QtFramePeer(Window& window, const std::string& title, const Rect& rect, std::span<const std::uint8_t> icon)
    : widget_(new QtFrameWidget(window)) {
    widget_->setWindowTitle(ToQString(title));
    widget_->setWindowIcon(IconFromIco(icon));
    widget_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

QtFramePeer::~QtFramePeer() {
    if (widget_) widget_->Dispose();
}

void QtFramePeer::Attach(Window& window) {
    if (widget_) widget_->SetWindow(window);
}

Point QtFramePeer::ClientOrigin() const {
    if (!widget_) return {};
    const QPoint origin = widget_->Client()->mapToGlobal(QPoint(0, 0));
    return Point{origin.x(), origin.y()};
}

Rect QtFramePeer::ClientRect() const {
    if (!widget_) return {};
    return Rect{0, 0, widget_->Client()->width(), widget_->Client()->height()};
}

void QtFramePeer::Move(const Rect& rect) {
    if (!widget_) return;
    widget_->move(rect.left, rect.top);
    // rect is the outer frame, but resize() takes the inner size, so the decorations are
    // subtracted: for a 400x300 rect and a frame 8 wider and 30 taller than its inside, the widget
    // becomes 392x270.
    const QRect frame = widget_->frameGeometry();
    const QRect inner = widget_->geometry();
    widget_->resize(rect.Width() - (frame.width() - inner.width()), rect.Height() - (frame.height() - inner.height()));
}

void QtFramePeer::Invalidate(const Rect* rect, bool erase) {
    if (widget_) widget_->Client()->Invalidate(rect, erase);
}

void QtFramePeer::Show(int showCommand) {
    if (!widget_) return;
    switch (showCommand) {
    // Returns rather than breaks, so a hidden frame is not activated below.
    case SW_HIDE: widget_->hide(); return;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_SHOWNORMAL: widget_->showNormal(); break;
    default: widget_->show(); break;
    }
    widget_->activateWindow();
}

void QtFramePeer::SetEnabled(bool enabled) {
    if (widget_) widget_->SetEnabledForInput(enabled);
}

bool QtFramePeer::IsEnabled() const { return widget_ && widget_->IsEnabledForInput(); }

void QtFramePeer::Destroy() {
    if (widget_) widget_->Dispose();
    // Inside a close event the widget outlives Dispose(), so the QPointer would not clear by
    // itself; the reset keeps later calls and the destructor off it.
    widget_ = nullptr;
}

}  // namespace platform::gui
