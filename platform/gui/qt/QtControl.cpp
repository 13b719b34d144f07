/*
 * Gives a dialog control its Qt widget and keeps the two in step. The constructor has MakeWidget
 * choose the widget by the control's kind, sets its font, place and state, and connects its
 * signals, so that clicks and typing reach the framework as ButtonClicked and EditChanged. Text
 * goes the other way through SetText, which converts it to suit the widget's class. text_ stays in
 * the program's form, and text box selections are converted against it. The parent widget owns the
 * control's widget, so widget_ can become null by itself and is tested before use.
 */
#include "platform/gui/qt/QtControl.h"

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/PathEllipsis.h"
#include "platform/gui/UserInput.h"
#include "platform/gui/qt/QtPaintWidget.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

namespace platform::gui {

namespace {

// A static control shows "&x" as an underlined x and "&&" as "&"; a label shows the
// letters without the mark.
QString LabelText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The mark is skipped and the character after it copied as it is, so "&&" leaves one "&":
        // "&Save && exit" gives "Save & exit". An "&" at the very end marks nothing and is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return ToQString(shown);
}

// The text box shows CR LF as one line break; positions in the program's text count both.
QString BoxText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        shown += text[i];
    }
    return ToQString(shown);
}

// Counts the characters before position that BoxText keeps. In a text of a, CR, LF, b, position 3
// (the b) becomes 2, as the CR is not counted; a position past the end gives the length of the
// shown text.
int ToBoxPosition(const std::string& text, int position) {
    int shown = 0;
    for (int i = 0; i < position && i < static_cast<int>(text.size()); ++i) {
        if (!(text[i] == '\r' && i + 1 < static_cast<int>(text.size()) && text[i + 1] == '\n')) ++shown;
    }
    return shown;
}

// The inverse: walks on until the wanted number of shown characters has passed. In the same text 2
// gives 3, and 1 gives 1, in front of the CR and not between it and the LF.
int FromBoxPosition(const std::string& text, int shown) {
    int i = 0;
    for (; i < static_cast<int>(text.size()) && shown > 0; ++i) {
        if (!(text[i] == '\r' && i + 1 < static_cast<int>(text.size()) && text[i + 1] == '\n')) --shown;
    }
    return i;
}

// The dialog, not Qt, owns the keyboard interface of its buttons (Dialog::HandleDialogKey,
// Dialog::HandleMnemonic): Qt's shortcut for the "&" letter is given up with every text, and
// the arrow keys go on to the dialog, which moves within the button's group.
template <typename Button>
class DialogButton final : public Button {
public:
    DialogButton(const QString& text, QWidget* parent) : Button(parent) { SetText(text); }

    void SetText(const QString& text) {
        this->setText(text);
        this->setShortcut(QKeySequence());
    }

protected:
    // An ignored key event goes on to the parent widget, where QtDialogWidget::keyPressEvent turns
    // it into a VK_ code; the button's own handler could move the focus by Qt's rules.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: event->ignore(); return;
        default: Button::keyPressEvent(event);
        }
    }
};

// A static text with SS_PATHELLIPSIS: one line, the middle of a path too wide for it given
// as "..." (PathEllipsis), again whenever its text or its width changes.
class PathLabel final : public QLabel {
public:
    PathLabel(const QString& text, QWidget* parent) : QLabel(parent) { SetWholeText(text); }

    void SetWholeText(const QString& text) {
        whole_ = text;
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    // Starts from whole_ each time and not from the text on show: a path once shortened could not
    // grow back when the label gets wider. The measure passed in uses the label's font of the
    // moment.
    void Elide() {
        const QFontMetrics metrics = fontMetrics();
        const std::string shown =
            PathEllipsis(FromQString(whole_), contentsRect().width(),
                         [&](const std::string& text) { return metrics.horizontalAdvance(ToQString(text)); });
        setText(ToQString(shown));
    }

    QString whole_;
};

// The widget is made as a child of parent, which deletes it along with itself if Destroy has not
// done so before.
QWidget* MakeWidget(Window& control, QWidget& parent, ControlKind kind, const std::string& text, std::uint32_t style) {
    switch (kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCenter:
    case ControlKind::StaticRight: {
        const bool pathEllipsis = (style & SS_PATHELLIPSIS) != 0;
        QLabel* label = pathEllipsis ? new PathLabel(LabelText(text), &parent) : new QLabel(LabelText(text), &parent);
        // Without this a label guesses the format, and a text that looks like HTML would be
        // rendered as such.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(!pathEllipsis);
        const Qt::Alignment horizontal = kind == ControlKind::StaticCenter  ? Qt::AlignHCenter
                                         : kind == ControlKind::StaticRight ? Qt::AlignRight
                                                                            : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new DialogButton<QPushButton>(ToQString(text), &parent);
        // Enter is the dialog's business (Dialog::HandleDialogKey), not Qt's default-button logic.
        button->setAutoDefault(false);
        button->setDefault(kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::CheckBox: return new DialogButton<QCheckBox>(ToQString(text), &parent);
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(ToQString(text), &parent);
        // Only a frame behind its controls; clicks go through to them.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        return group;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(ToQString(text), &parent);
        edit->setFrame((style & WS_BORDER) != 0);
        edit->setReadOnly((style & ES_READONLY) != 0);
        return edit;
    }
    case ControlKind::TextBox: {
        auto* box = new QPlainTextEdit(BoxText(text), &parent);
        box->setReadOnly((style & ES_READONLY) != 0);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        if (!(style & WS_BORDER)) box->setFrameShape(QFrame::NoFrame);
        // A read-only box still takes the focus and a caret, as the system's does.
        box->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        return box;
    }
    case ControlKind::Custom:
    case ControlKind::TopLevel: break;
    }
    return new QtPaintWidget(control, &parent);
}

}  // namespace

QtControlPeer::QtControlPeer(Window& control, QWidget& parent, ControlKind kind, const std::string& text,
                             std::uint32_t style, const Rect& rect)
    : window_(&control), kind_(kind), text_(text), widget_(MakeWidget(control, parent, kind, text, style)) {
    AttachWindow(*widget_, &control);
    widget_->setFont(DialogFont());
    widget_->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget_->setEnabled((style & WS_DISABLED) == 0);
    // Only controls with WS_TABSTOP take the focus from the keyboard; clicks still give it.
    const bool focusable = kind != ControlKind::GroupBox && kind != ControlKind::StaticLeft &&
                           kind != ControlKind::StaticCenter && kind != ControlKind::StaticRight;
    if (focusable) widget_->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    widget_->setVisible((style & WS_VISIBLE) != 0);
    // The dialog sees the control's keys first, for its mnemonics (QtDialogWidget::eventFilter).
    widget_->installEventFilter(&parent);
    Connect();
}

QtControlPeer::~QtControlPeer() { Destroy(); }

void QtControlPeer::Connect() {
    if (auto* button = qobject_cast<QAbstractButton*>(widget_.data())) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this] {
            if (window_) ButtonClicked(*window_);
        });
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) {
        // User edits only: text the program sets reports EN_CHANGE through the framework.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
            // Stored before the report, so that a handler that asks for Text() gets the new text.
            text_ = FromQString(text);
            if (window_) EditChanged(*window_);
        });
    }
}

// Ties the widget to another window object. The signal handlers read window_ when they run and
// need no new connection; the widget's property and the paint widget hold pointers of their own,
// which must change too.
void QtControlPeer::Attach(Window& window) {
    window_ = &window;
    if (!widget_) return;
    AttachWindow(*widget_, &window);
    if (auto* painted = dynamic_cast<QtPaintWidget*>(widget_.data())) painted->SetWindow(&window);
}

void QtControlPeer::Show(int showCommand) {
    if (widget_) widget_->setVisible(showCommand != SW_HIDE);
}

void QtControlPeer::SetText(const std::string& text) {
    text_ = text;
    if (!widget_) return;
    // Tested before QLabel, which it also is: a plain setText would leave the old text in whole_,
    // and the next resize would bring that back. PathLabel and DialogButton carry no Q_OBJECT, so
    // dynamic_cast has to tell them apart.
    if (auto* path = dynamic_cast<PathLabel*>(widget_.data())) {
        path->SetWholeText(LabelText(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget_.data())) {
        label->setText(LabelText(text));
    } else if (auto* push = dynamic_cast<DialogButton<QPushButton>*>(widget_.data())) {
        push->SetText(ToQString(text));
    } else if (auto* box = dynamic_cast<DialogButton<QCheckBox>*>(widget_.data())) {
        box->SetText(ToQString(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget_.data())) {
        group->setTitle(ToQString(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) {
        edit->setText(ToQString(text));
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget_.data())) {
        box->setPlainText(BoxText(text));
    } else {
        widget_->update();
    }
}

void QtControlPeer::SetEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

bool QtControlPeer::IsEnabled() const { return widget_ && widget_->isEnabled(); }
// Its own visibility, as WS_VISIBLE says, whether or not its dialog is on screen yet.
bool QtControlPeer::IsVisible() const { return widget_ && !widget_->isHidden(); }

// Relative to the parent widget, like the rectangles taken by the constructor and Move. Right and
// bottom lie one past the last pixel: x 10 and width 50 give 60, where QRect::right() would say
// 59.
Rect QtControlPeer::WindowRect() const {
    if (!widget_) return {};
    const QRect r = widget_->geometry();
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void QtControlPeer::Move(const Rect& rect) {
    if (widget_) widget_->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void QtControlPeer::Destroy() {
    window_ = nullptr;
    if (!widget_) return;
    // Hiding may move the focus, and by then WindowOfWidget must no longer find this control; with
    // the property empty it goes on to the parent.
    AttachWindow(*widget_, nullptr);
    widget_->hide();
    // Later: the widget may be the one whose signal is being handled.
    widget_->deleteLater();
    // The widget itself lives on until its posted deletion is handled, but calls made here no
    // longer reach it, and the Destroy in the destructor finds nothing left to do.
    widget_ = nullptr;
}

int QtControlPeer::Check() const {
    auto* box = qobject_cast<QCheckBox*>(widget_.data());
    return box && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void QtControlPeer::SetCheck(int check) {
    if (auto* box = qobject_cast<QCheckBox*>(widget_.data())) box->setChecked(check == BST_CHECKED);
}

void QtControlPeer::Selection(int& start, int& end) const {
    start = end = 0;
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) {
        if (edit->hasSelectedText()) {
            start = edit->selectionStart();
            end = edit->selectionEnd();
        } else {
            // Without a selection both ends are the caret; selectionStart would give -1 here.
            start = end = edit->cursorPosition();
        }
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget_.data())) {
        const QTextCursor cursor = box->textCursor();
        // The cursor counts a line break as one, text_ as CR and LF. The b in the example at
        // ToBoxPosition, when selected, runs from 2 to 3 in the box and from 3 to 4 in text_.
        start = FromBoxPosition(text_, cursor.selectionStart());
        end = FromBoxPosition(text_, cursor.selectionEnd());
    }
}

void QtControlPeer::SetSelection(int start, int end) {
    const int length = static_cast<int>(text_.size());
    // A negative end means the end of the text, as does one too large. With a length of 5, 0 and
    // -1 select everything, while 9 and -1 leave an empty selection at 5.
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, length);
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) {
        edit->setSelection(start, end - start);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget_.data())) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(ToBoxPosition(text_, start));
        // The call before set anchor and caret together; this one moves the caret alone, so the
        // selection lies between them.
        cursor.setPosition(ToBoxPosition(text_, end), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
}

void QtControlPeer::ScrollCaret() {
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget_.data())) box->ensureCursorVisible();
}

void QtControlPeer::Invalidate(const Rect* rect, bool erase) {
    // Only the painted widget takes the rectangle and the erase flag; the other widgets are
    // redrawn whole.
    if (auto* painted = dynamic_cast<QtPaintWidget*>(widget_.data())) {
        painted->Invalidate(rect, erase);
    } else if (widget_) {
        widget_->update();
    }
}

}  // namespace platform::gui
