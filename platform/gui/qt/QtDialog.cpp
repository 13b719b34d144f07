#include "platform/gui/qt/QtDialog.h"

#include "platform/gui/Dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace platform::gui {

QtDialogWidget::QtDialogWidget(Dialog& dialog, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      dialog_(&dialog) {
    AttachWindow(*this, &dialog);
    setFont(DialogFont());
    setAutoFillBackground(true);
}

void QtDialogWidget::SetDialog(Dialog* dialog) {
    dialog_ = dialog;
    AttachWindow(*this, dialog);
}

void QtDialogWidget::keyPressEvent(QKeyEvent* event) {
    if (!dialog_) return QWidget::keyPressEvent(event);
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = VK_RETURN; break;
    case Qt::Key_Escape: key = VK_ESCAPE; break;
    case Qt::Key_F1: key = VK_F1; break;
    default: break;
    }
    if (key == 0 || !plain) return QWidget::keyPressEvent(event);
    event->accept();
    // The dialog may end while the key is handled; its widget is deleted later, not now.
    dialog_->HandleDialogKey(key, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void QtDialogWidget::closeEvent(QCloseEvent* event) {
    // WM_CLOSE: the dialog decides; the widget goes only when its window is destroyed.
    event->ignore();
    if (dialog_ && isEnabled()) dialog_->SendMessage(WM_CLOSE);
}

bool QtDialogWidget::focusNextPrevChild(bool next) {
    // Tab order is the template's order of WS_TABSTOP controls, kept by the framework.
    if (!dialog_) return QWidget::focusNextPrevChild(next);
    dialog_->HandleDialogKey(VK_TAB, !next);
    return true;
}

QtDialogPeer::QtDialogPeer(Dialog& dialog, const std::string& caption, const Rect& client, Window* owner)
    : widget_(new QtDialogWidget(dialog, WidgetOf(owner))) {
    widget_->setWindowTitle(ToQString(caption));
    widget_->setGeometry(client.left, client.top, client.Width(), client.Height());
    widget_->setFixedSize(client.Width(), client.Height());
}

QtDialogPeer::~QtDialogPeer() { Destroy(); }

void QtDialogPeer::Attach(Window& window) {
    if (widget_) widget_->SetDialog(dynamic_cast<Dialog*>(&window));
}

void QtDialogPeer::Show(int showCommand) {
    if (!widget_) return;
    if (showCommand == SW_HIDE) {
        widget_->hide();
        return;
    }
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void QtDialogPeer::SetEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

bool QtDialogPeer::IsEnabled() const { return widget_ && widget_->isEnabled(); }

Point QtDialogPeer::ClientOrigin() const {
    if (!widget_) return {};
    return Point{widget_->geometry().x(), widget_->geometry().y()};
}

Rect QtDialogPeer::ClientRect() const {
    if (!widget_) return {};
    return Rect{0, 0, widget_->width(), widget_->height()};
}

void QtDialogPeer::Move(const Rect& rect) {
    if (!widget_) return;
    // The rectangle is the frame's; Qt's move places the frame too.
    const QRect frame = widget_->frameGeometry();
    const QRect client = widget_->geometry();
    const int width = rect.Width() - (frame.width() - client.width());
    const int height = rect.Height() - (frame.height() - client.height());
    if (width != client.width() || height != client.height()) widget_->setFixedSize(width, height);
    widget_->move(rect.left, rect.top);
}

void QtDialogPeer::Destroy() {
    if (!widget_) return;
    widget_->SetDialog(nullptr);
    widget_->hide();
    // Later: the widget may be the one whose event is being handled.
    widget_->deleteLater();
    widget_ = nullptr;
}

}  // namespace platform::gui
