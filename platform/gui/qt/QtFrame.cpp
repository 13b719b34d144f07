#include "platform/gui/qt/QtFrame.h"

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
    setCentralWidget(new QWidget(this));
}

void QtFrameWidget::Dispose() {
    window_ = nullptr;
    AttachWindow(*this, nullptr);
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
    inClose_ = true;
    window_->OnClose();
    inClose_ = false;
    if (!window_) {
        event->accept();
        deleteLater();
    }
}

QtFramePeer::QtFramePeer(Window& window, const std::string& title, const Rect& rect,
                         std::span<const std::uint8_t> icon)
    : widget_(new QtFrameWidget(window)) {
    widget_->setWindowTitle(ToQString(title));
    widget_->setWindowIcon(IconFromIco(icon));
    widget_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

QtFramePeer::~QtFramePeer() {
    if (widget_) widget_->Dispose();
}

void QtFramePeer::Show(int showCommand) {
    if (!widget_) return;
    switch (showCommand) {
    case SW_HIDE: widget_->hide(); return;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_SHOWNORMAL: widget_->showNormal(); break;
    default: widget_->show(); break;
    }
    widget_->activateWindow();
}

void QtFramePeer::SetText(const std::string& text) {
    if (widget_) widget_->setWindowTitle(ToQString(text));
}

std::string QtFramePeer::Text() const {
    return widget_ ? FromQString(widget_->windowTitle()) : std::string();
}

void QtFramePeer::SetEnabled(bool enabled) {
    if (widget_) widget_->SetEnabledForInput(enabled);
}

bool QtFramePeer::IsEnabled() const {
    return widget_ && widget_->IsEnabledForInput();
}

bool QtFramePeer::IsVisible() const {
    return widget_ && widget_->isVisible();
}

Rect QtFramePeer::WindowRect() const {
    if (!widget_) return {};
    const QRect r = widget_->frameGeometry();
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void QtFramePeer::Destroy() {
    if (widget_) widget_->Dispose();
    widget_ = nullptr;
}

}  // namespace platform::gui
