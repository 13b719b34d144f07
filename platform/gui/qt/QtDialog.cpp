#include "platform/gui/qt/QtDialog.h"

#include "platform/gui/Dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace platform::gui {

namespace {

// The letter or digit of a key, in capitals; 0 for other keys.
char MnemonicKey(const QKeyEvent& event) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<char>(key);
    return 0;
}

}  // namespace

QtDialogWidget::QtDialogWidget(Dialog& dialog, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      dialog_(&dialog) {
    AttachWindow(*this, &dialog);
    setFont(DialogFont());
    setAutoFillBackground(true);
    ShowFocusMarks(*this);
}

void QtDialogWidget::SetDialog(Dialog* dialog) {
    dialog_ = dialog;
    AttachWindow(*this, dialog);
}

void QtDialogWidget::keyPressEvent(QKeyEvent* event) {
    if (!dialog_) return QWidget::keyPressEvent(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = (modifiers & ~Qt::ShiftModifier) == 0;
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = VK_RETURN; break;
    case Qt::Key_Escape: key = VK_ESCAPE; break;
    case Qt::Key_F1: key = VK_F1; break;
    case Qt::Key_Left: key = VK_LEFT; break;
    case Qt::Key_Up: key = VK_UP; break;
    case Qt::Key_Right: key = VK_RIGHT; break;
    case Qt::Key_Down: key = VK_DOWN; break;
    default: break;
    }
    // The dialog may end while the key is handled; its widget is deleted later, not now.
    if (key != 0 && plain) {
        event->accept();
        dialog_->HandleDialogKey(key, (modifiers & Qt::ShiftModifier) != 0);
        return;
    }
    // Letters and digits that no control took (buttons and check boxes take none): a mnemonic.
    const bool alt = (modifiers & ~Qt::ShiftModifier) == Qt::AltModifier;
    if (const char letter = MnemonicKey(*event);
        letter != 0 && (plain || alt) && dialog_->HandleMnemonic(letter, alt)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool QtDialogWidget::eventFilter(QObject* watched, QEvent* event) {
    // Alt and a letter is the dialog's before any control's: an edit would type the letter.
    if (dialog_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const char letter = MnemonicKey(*key);
        if (letter != 0 && modifiers == Qt::AltModifier && dialog_->HandleMnemonic(letter, true)) return true;
    }
    return QWidget::eventFilter(watched, event);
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

void QtDialogWidget::changeEvent(QEvent* event) {
    // Active again (after a box, or a dialog over it): the control that had the focus last
    // gets it back before Qt would choose the first one in its own order, as the dialog
    // manager restores it when the dialog is activated.
    if (dialog_ && event->type() == QEvent::ActivationChange && isActiveWindow() && isEnabled()) {
        if (Window* control = dialog_->ControlToFocus()) dialog_->GotoDlgCtrl(control);
    }
    QWidget::changeEvent(event);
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
    if (!widget_) return;
    widget_->setEnabled(enabled);
    if (enabled) return;
    // Qt disables the windows a widget owns along with it; Win32 disables only the window
    // named. Owned windows that were not disabled themselves are enabled again.
    for (QObject* child : widget_->children()) {
        auto* owned = qobject_cast<QWidget*>(child);
        if (owned && owned->isWindow() && !owned->testAttribute(Qt::WA_ForceDisabled)) owned->setEnabled(true);
    }
}

void QtDialogPeer::Activate() {
    if (!widget_ || !widget_->isVisible()) return;
    widget_->raise();
    widget_->activateWindow();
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
