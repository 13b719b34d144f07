// Dialogs on Qt's offscreen platform: widgets placed by dialog units, texts in code page
// 1252, and the keyboard (Tab order, Enter, Esc, accelerators, F1).
#include "../DialogFixture.h"
#include "../TestApp.h"
#include "platform/gui/Backend.h"
#include "platform/gui/UserInput.h"
#include "platform/gui/WindowClass.h"
#include "platform/gui/qt/ImagePainter.h"
#include "platform/gui/qt/QtPeer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace platform::gui::test {
namespace {

// Gives each test a visible main frame that owns an open test dialog, with the dialog's log
// emptied. Tests put the focus on a control, send keys and compare the log with the notifications
// they expect.
class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app_.frame.Create());
        app_.SetMainWindow(&app_.frame);
        app_.frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(dialog_.Create(kTestDialog, &app_.frame));
        QApplication::processEvents();
        // Emptied last, after the pending events, so that entries from creating the dialog and
        // from its first focus do not count.
        dialog_.log.clear();
    }
    void TearDown() override {
        // Tests that press Enter or Esc have already closed the dialog. Otherwise it goes before
        // the frame that owns it, and the app forgets the frame before that is destroyed, since
        // losing the main window ends an app.
        if (dialog_.IsWindow()) dialog_.DestroyWindow();
        app_.SetMainWindow(nullptr);
        app_.frame.DestroyWindow();
        QApplication::processEvents();
    }
    QWidget* Widget(int id) { return WidgetOf(dialog_.GetDlgItem(id)); }
    // The key goes to whatever has the focus, as on a real keyboard, so a test must set the focus
    // first.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }

    RecordingApp app_;
    RecordingDialog dialog_;
};

TEST_F(QtDialogTest, WidgetsArePlacedByDialogUnitsOfTheDialogFont) {
    const Size units = dialog_.BaseUnits();
    EXPECT_EQ(units, CurrentBackend().DialogBaseUnits("MS Sans Serif", 8));
    // Ranges are used because the measured size depends on the font that the machine offers.
    EXPECT_GE(units.cx, 5);
    EXPECT_LE(units.cx, 8);
    EXPECT_GE(units.cy, 12);
    EXPECT_LE(units.cy, 16);
    const QRect edit = Widget(130)->geometry();
    // Horizontal units are a quarter of the base width and vertical ones an eighth of the base
    // height. With a base of 6 by 13, the left edge 48 becomes 72 pixels and the bottom edge 16
    // becomes 26.
    const Rect expected = dialog_.MapDialogRect(Rect{48, 4, 148, 16});
    // The right and bottom edges are computed because QRect's own right() and bottom() are one
    // less.
    EXPECT_EQ(Rect(edit.x(), edit.y(), edit.x() + edit.width(), edit.y() + edit.height()), expected);
    EXPECT_NE(qobject_cast<QLineEdit*>(Widget(130)), nullptr);
    EXPECT_NE(qobject_cast<QCheckBox*>(Widget(108)), nullptr);
    EXPECT_TRUE(qobject_cast<QPushButton*>(Widget(1))->isDefault());
    const Rect client = dialog_.MapDialogRect(Rect{0, 0, 170, 100});
    EXPECT_EQ(WidgetOf(&dialog_)->size(), QSize(client.Width(), client.Height()));
}

TEST_F(QtDialogTest, TextsAreWindows1252) {
    dialog_.SetDlgItemText(130, "Gr\xFC\xDF \x80 \x93q\x94");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(130))->text(), QString::fromUtf8("Grüß € “q”"));
    // Replaces the earlier text, as the result below starts with this x.
    TypeText(*dialog_.GetDlgItem(130), "x");
    for (const QString& typed : {QString::fromUtf8("é"), QString::fromUtf8("€"), QString::fromUtf8("Ω")}) {
        // The characters travel as the text of the event, so no key code is needed. Code page 1252
        // holds é as E9 and € as 80 but has no Ω, which reads back as a question mark.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(Widget(130), &press);
    }
    EXPECT_EQ(dialog_.GetDlgItemText(130), "x\xE9\x80?");
    EXPECT_EQ(dialog_.log.back(), "command 130 768");  // typing raises EN_CHANGE
}

TEST_F(QtDialogTest, TabFollowsTheTemplateOrder) {
    Widget(130)->setFocus();
    QApplication::processEvents();
    // The focus starts on 130 and comes back to it after the last control. Shift+Tab then goes
    // from 130 back to 1000.
    for (int id : {108, 107, 1, 2, 1000, 130}) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Widget(id)) << id;
    }
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Widget(1000));
}

TEST_F(QtDialogTest, EnterPressesTheDefaultButtonAndSpaceTheFocusedOne) {
    Widget(130)->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_Return);
    // The first entry is the press of button 1, although the focus was in the edit field. Only the
    // front is compared, since closing the dialog may log more.
    EXPECT_EQ(dialog_.log.front(), "command 1 0");
    EXPECT_FALSE(dialog_.IsWindow());
}

TEST_F(QtDialogTest, EscapeIsCancel) {
    Widget(130)->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog_.log.front(), "command 2 0");
    EXPECT_FALSE(dialog_.IsWindow());
}

TEST_F(QtDialogTest, AcceleratorsClickTheirButtons) {
    Widget(130)->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_C, Qt::AltModifier);  // "&Core"
    EXPECT_EQ(dialog_.IsDlgButtonChecked(108), BST_CHECKED);
    Key(Qt::Key_H, Qt::AltModifier);                      // "&Help"
    EXPECT_EQ(QApplication::focusWidget(), Widget(108));  // a check box takes the focus
    // Alt+C takes the focus from the edit field, which reports 512 (EN_KILLFOCUS) before the check
    // box reports its click. Alt+H clicks button 1000 but leaves the focus on 108, so it adds one
    // entry only.
    const std::vector<std::string> expected = {"command 130 512", "command 108 0", "command 1000 0"};
    EXPECT_EQ(dialog_.log, expected);
}

TEST_F(QtDialogTest, F1SendsTheHelpCommandToTheMainWindow) {
    Widget(130)->setFocus();
    QApplication::processEvents();
    // The fixture empties the dialog's log but not this one, which already holds entries from the
    // start.
    app_.log.clear();
    Key(Qt::Key_F1);
    EXPECT_EQ(app_.log, std::vector<std::string>{"command 57669"});
}

TEST_F(QtDialogTest, FocusChangesNotifyTheDialog) {
    // Starting on another control makes the step to 130 a real change. That logs 256
    // (EN_SETFOCUS), and leaving it logs 512 (EN_KILLFOCUS); the check box itself reports nothing.
    Widget(108)->setFocus();
    QApplication::processEvents();
    dialog_.log.clear();
    Widget(130)->setFocus();
    QApplication::processEvents();
    Widget(108)->setFocus();
    QApplication::processEvents();
    const std::vector<std::string> expected = {"command 130 256", "command 130 512"};
    EXPECT_EQ(dialog_.log, expected);
}

// A custom control of a registered class: made by its factory, painted through the painter.
class Swatch : public Window {
public:
    void OnPaint(Painter& painter) override {
        ++paints;
        painter.FillRect(GetClientRect(), SolidBrush(RGB(255, 0, 0)));
    }
    void OnSize(int, int cx, int cy) override { size = Size{cx, cy}; }
    // The factory makes the object with new and nobody else deletes it, so the pointer is dead
    // once the dialog is destroyed.
    void PostNcDestroy() override { delete this; }
    int paints = 0;
    Size size;
};

TEST(QtCustomControlTest, ARegisteredClassServesItsTemplateControlAndPaints) {
    // Must come before Create, which needs the factory to make the control. The template writes
    // the name in lower case, so the match ignores case.
    RegisterClass(WindowClass{"SWATCH", IDC_ARROW, [] { return static_cast<Window*>(new Swatch); }});
    static const ControlTemplate controls[] = {{1007, "swatch", "User1", kChild, 7, 8, 40, 16}};
    static const DialogTemplate withSwatch = {
        "SWATCH_TEST", 0, "Swatch", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 40, "MS Sans Serif", 8, controls};
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(withSwatch));
    auto* swatch = dynamic_cast<Swatch*>(dialog.GetDlgItem(1007));
    ASSERT_NE(swatch, nullptr);
    const Rect rect = dialog.MapDialogRect(Rect{7, 8, 47, 24});
    EXPECT_EQ(swatch->size, (Size{rect.Width(), rect.Height()}));
    ImagePainter image(rect.Width(), rect.Height());
    swatch->PaintTo(image, false);
    EXPECT_EQ(image.Pixel(rect.Width() - 1, rect.Height() - 1), RGB(255, 0, 0));
    const QImage grabbed = WidgetOf(swatch)->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(2, 2), QColor(255, 0, 0));
    // One paint comes from PaintTo and one from the grab, so both ways go through OnPaint.
    EXPECT_GE(swatch->paints, 2);
    dialog.DestroyWindow();
    UnregisterClass("SWATCH");
}

}  // namespace
}  // namespace platform::gui::test
