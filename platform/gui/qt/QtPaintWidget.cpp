#include "platform/gui/qt/QtPaintWidget.h"

#include "platform/gui/UserInput.h"
#include "platform/gui/Window.h"
#include "platform/gui/qt/QtPainter.h"
#include "platform/gui/qt/QtPeer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace platform::gui {

QtPaintWidget::QtPaintWidget(Window& window, QWidget* parent) : QWidget(parent), window_(&window) {
    AttachWindow(*this, &window);
    // The window paints all of itself; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFont(DialogFont());
}

void QtPaintWidget::Invalidate(const Rect* rect, bool erase) {
    erase_ = erase_ || erase;
    if (rect) {
        update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
    } else {
        update();
    }
}

void QtPaintWidget::paintEvent(QPaintEvent* event) {
    if (!window_) return;
    QPainter qpainter(this);
    QtPainter painter(qpainter);
    const QRect area = event->rect();
    painter.IntersectClipRect(Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    // The framework's plain window (a control whose class is not registered, or whose class
    // makes no object) paints nothing; as an opaque widget it would show whatever the paint
    // device held, so it shows the dialog's background instead.
    if (window_->GetRuntimeClass() == &Window::classWindow) qpainter.fillRect(area, palette().window());
    window_->PaintTo(painter, std::exchange(erase_, false));
}

void QtPaintWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Child windows get WM_SIZE from SetWindowPos; a frame's client area changes with the frame.
    if (window_ && window_->Kind() == ControlKind::TopLevel)
        window_->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
}

void QtPaintWidget::Mouse(std::uint32_t message, QMouseEvent* event) {
    if (!window_) return;
    const QPoint at = event->position().toPoint();
    const unsigned flags = (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
    MouseInput(*window_, message, flags, Point{at.x(), at.y()});
}

void QtPaintWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONDOWN, event);
}

void QtPaintWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONUP, event);
}

void QtPaintWidget::mouseMoveEvent(QMouseEvent* event) { Mouse(WM_MOUSEMOVE, event); }

}  // namespace platform::gui
