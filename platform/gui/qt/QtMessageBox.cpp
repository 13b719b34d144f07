#include "platform/gui/qt/QtMessageBox.h"

#include "platform/gui/Dialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageLoop.h"
#include "platform/gui/qt/QtPeer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <map>

namespace platform::gui {

namespace {

// A box without a Cancel button and with more than one button (Yes/No, Abort/Retry/Ignore)
// cannot be escaped: Esc does nothing and the close box is refused, as with Win32.
// QMessageBox would make a No or Abort button the escape button on its own.
class Box final : public QMessageBox {
public:
    Box(QWidget* parent, bool escapable) : QMessageBox(parent), escapable_(escapable) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
            event->accept();
            SendHelpCommand();
            return;
        }
        if (!escapable_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapable_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool escapable_;
};

QString Label(int id) {
    switch (id) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDABORT: return QStringLiteral("&Abort");
    case IDRETRY: return QStringLiteral("&Retry");
    case IDIGNORE: return QStringLiteral("&Ignore");
    case IDYES: return QStringLiteral("&Yes");
    case IDNO: return QStringLiteral("&No");
    default: return QString();
    }
}

QMessageBox::Icon IconOf(std::uint32_t style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int RunQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, std::uint32_t style) {
    const MessageBoxButtons buttons = ButtonsOfStyle(style);
    int escapeId = 0;
    for (int i = 0; i < buttons.count; ++i) {
        if (buttons.ids[i] == IDCANCEL) escapeId = IDCANCEL;
    }
    if (buttons.count == 1) escapeId = buttons.ids[0];

    QPointer<Box> box = new Box(owner, escapeId != 0);
    box->setWindowTitle(ToQString(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(text));
    box->setIcon(IconOf(style));
    if (escapeId == 0) box->setWindowFlag(Qt::WindowCloseButtonHint, false);

    // One role for all buttons keeps them in the system's order whatever the layout of
    // the desktop (QDialogButtonBox orders by role).
    std::map<QAbstractButton*, int> ids;
    for (int i = 0; i < buttons.count; ++i) {
        QPushButton* button = box->addButton(Label(buttons.ids[i]), QMessageBox::AcceptRole);
        ids[button] = buttons.ids[i];
        if (buttons.ids[i] == buttons.defaultId) box->setDefaultButton(button);
        if (buttons.ids[i] == escapeId) box->setEscapeButton(button);
    }

    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    bool finished = false;
    QObject::connect(box.data(), &QDialog::finished, [&finished] { finished = true; });
    box->show();
    MessageLoop::RunModal([&] { return finished || box.isNull(); });

    // Ended by the quit message (or the owner took the box with it): no button was pressed.
    int id = 0;
    if (box) {
        if (auto it = ids.find(box->clickedButton()); finished && it != ids.end()) id = it->second;
        delete box.data();
    }
    return id;
}

}  // namespace platform::gui
