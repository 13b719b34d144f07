/*
 * Drives windows, message boxes and the main loop through Qt and checks both sides: the state of
 * the Qt widgets, reached with WidgetOf, and the order of the entries in the log of the recording
 * app. A backend with its QApplication must be installed before the tests run. Message boxes block
 * their caller, so whatever answers a box or looks at it is queued on a timer before the box
 * opens. Values seen inside the box's loop are copied to locals and checked after the call
 * returns.
 */
#include "platform/gui/qt/QtBackend.h"

#include "../TestApp.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/QtPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace platform::gui::test {
namespace {

using ::testing::ElementsAre;

// The message box that is open, if any.
QMessageBox* OpenBox() {
    // Qt lists hidden top-level widgets too, so a box that is closed but not yet deleted has to be
    // skipped by its visibility.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    }
    return nullptr;
}

// The button texts of the open box from left to right, as the user sees them.
std::vector<std::string> ButtonRow(QMessageBox* box) {
    QList<QAbstractButton*> buttons = box->buttons();
    // The list of buttons does not tell how the box lays them out, which depends on Qt's style.
    // Sorting by global x gives the order on screen.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    std::vector<std::string> row;
    for (QAbstractButton* button : buttons) row.push_back(button->text().toStdString());
    return row;
}

// Sends the key straight to the widget, whatever has the focus. sendEvent returns after the event
// is handled, so the caller can check the effect at once, and the event may live on the stack.
void PressEscape(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Runs a box whose answer `answer` gives from inside the box's loop.
int BoxAnsweredBy(Window* owner, std::uint32_t style, std::function<void(QMessageBox*)> answer) {
    // Must be queued before MessageBox is called, since that call returns only when the box is
    // answered. The timer of 0 ms fires as soon as the box's own loop runs, when the box is
    // already visible.
    QTimer::singleShot(0, [answer] {
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        answer(box);
    });
    return MessageBox(owner, "Continue?", "SETUP", style);
}

TEST(QtBackendTest, FrameHasTitleIconAndIsShownMaximised) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray ico;
    QBuffer buffer(&ico);
    // CreateFrame takes the icon as the bytes of an ICO file, so the test encodes one in memory.
    ASSERT_TRUE(image.save(&buffer, "ICO"));

    Log log;
    RecordingFrame frame(log);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(ico.constData());
    ASSERT_TRUE(frame.CreateFrame("Morvane Installation", WS_OVERLAPPEDWINDOW, Rect{170, 128, 850, 640},
                                  std::span(bytes, static_cast<std::size_t>(ico.size()))));
    QWidget* widget = WidgetOf(&frame);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_EQ(widget->windowTitle(), QString("Morvane Installation"));
    EXPECT_FALSE(widget->windowIcon().isNull());
    // Rect holds edges but QRect holds a size: 850 - 170 = 680 wide and 640 - 128 = 512 high.
    EXPECT_EQ(widget->geometry(), QRect(170, 128, 680, 512));
    EXPECT_EQ(WindowOfWidget(widget), &frame);

    frame.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isMaximized());
    EXPECT_TRUE(frame.IsWindowVisible());

    frame.SetWindowText("Setup of Demo");
    EXPECT_EQ(widget->windowTitle(), QString("Setup of Demo"));
    EXPECT_EQ(frame.GetWindowText(), "Setup of Demo");
    frame.DestroyWindow();
    // The frame object outlives its widget here, and the lookup must then give null instead of a
    // stale pointer.
    EXPECT_EQ(WidgetOf(&frame), nullptr);
}

TEST(QtBackendTest, FocusFollowsTheWindows) {
    Log log;
    RecordingFrame first(log);
    RecordingFrame second(log);
    first.Create();
    second.Create();
    first.ShowWindow(SW_SHOW);
    second.ShowWindow(SW_SHOW);
    SetFocus(&first);
    // The focus moves when Qt has handled the activation of the window, so pending events are run
    // before each check.
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), &first);
    SetFocus(&second);
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), &second);
    second.DestroyWindow();
    first.DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), nullptr);
}

// The idle calls of the main loop run many to one pass of Qt's loop; a Qt timer still
// fires while they go on without a pause, and lands between two of them.
TEST(QtBackendTest, QtTimerFiresWhileIdleCallsGoOn) {
    RecordingApp app;
    bool fired = false;
    long idleCalls = 0;
    // Starts at -1 so that the check for more than 0 fails if the timer never fires.
    long callsWhenFired = -1;
    const auto start = std::chrono::steady_clock::now();
    app.onInit = [&] {
        QTimer::singleShot(20, [&] {
            fired = true;
            callsWhenFired = idleCalls;
        });
        return true;
    };
    app.onIdle = [&](long) {
        ++idleCalls;
        // The first idle call that sees the flag ends the loop. If the timer fires after call 7,
        // call 8 posts the quit message and there is no call 9, hence the + 1 in the last check.
        if (fired) PostQuitMessage(5);
        // Against a hang, should the timer never come.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            ADD_FAILURE() << "the timer never fired";
            PostQuitMessage(1);
        }
        // Asks for another idle call at once, so the loop never comes to rest and the timer has to
        // get in between.
        return true;
    };
    EXPECT_EQ(app.Run(), 5);
    EXPECT_GT(callsWhenFired, 0);
    EXPECT_EQ(idleCalls, callsWhenFired + 1);
}

// Messages of the framework's queue come between two idle calls, as without Qt. (Qt's own
// events, showing the frame, may restart the idle count anywhere, so steps are logged.)
TEST(QtBackendTest, PostedMessageComesBeforeTheNextIdleCall) {
    RecordingApp app;
    int step = 0;
    // The steps give the log entries "step 0", an idle entry, "command 100", "step 1" and "idle 0
    // -> 1". The last one shows that the idle count starts again at 0 after a message.
    app.onIdle = [&](long) {
        app.log.push_back("step " + std::to_string(step));
        switch (step++) {
        case 0: app.frame.PostMessage(WM_COMMAND, 100); return true;
        case 1: PostQuitMessage(0); return true;
        default: return false;
        }
    };
    EXPECT_EQ(app.Run(), 0);
    const auto command = std::find(app.log.begin(), app.log.end(), "command 100");
    ASSERT_NE(command, app.log.end());
    // The two size checks keep the indexes -2 to 2 around the command inside the log.
    ASSERT_GE(command - app.log.begin(), 2);
    ASSERT_GE(app.log.end() - command, 3);
    // The entry at -1 is the idle call that posted the message. Its count is not fixed, so it is
    // left out of the checks.
    EXPECT_EQ(command[-2], "step 0");
    EXPECT_EQ(command[1], "step 1");
    EXPECT_EQ(command[2], "idle 0 -> 1");
}

TEST(QtBackendTest, ScreenComesFromQt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());
}

TEST(QtBackendTest, BoxShowsTheStyleAndReturnsItsDefaultButton) {
    Log log;
    RecordingFrame owner(log);
    owner.Create();
    owner.ShowWindow(SW_SHOW);
    std::vector<std::string> row;
    // Starts with the value that the test does not expect, so a box that was never examined fails
    // the check.
    bool ownerEnabled = true;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QWidget* parent = nullptr;
    const int id = BoxAnsweredBy(&owner, MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, [&](QMessageBox* box) {
        row = ButtonRow(box);
        ownerEnabled = owner.IsWindowEnabled();
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        EXPECT_TRUE(box->isEnabled());
        // MB_DEFBUTTON2 makes the second button, No, the default, so this click ends the box with
        // IDNO.
        box->defaultButton()->click();
    });
    EXPECT_EQ(id, IDNO);
    EXPECT_THAT(row, ElementsAre("&Yes", "&No", "Cancel"));
    // The owner is disabled only while the box is open: the value taken inside the box is false,
    // and the owner answers true again once the call has returned.
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(title, QString("SETUP"));
    EXPECT_EQ(text, QString("Continue?"));
    EXPECT_EQ(parent, WidgetOf(&owner));
    EXPECT_EQ(OpenBox(), nullptr);
    owner.DestroyWindow();
}

TEST(QtBackendTest, BoxButtonsAndIconsOfEveryStyle) {
    struct Case {
        std::uint32_t style;
        std::vector<std::string> row;
        QMessageBox::Icon icon;
        int defaultId;
    };
    // The rows pair each set of buttons with an icon and a default. The last row asks for a third
    // button in a box of two, and the default falls back to the first one, IDRETRY.
    const Case cases[] = {
        {MB_OK, {"OK"}, QMessageBox::NoIcon, IDOK},
        {MB_OKCANCEL | MB_ICONASTERISK, {"OK", "Cancel"}, QMessageBox::Information, IDOK},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON2,
         {"&Abort", "&Retry", "&Ignore"},
         QMessageBox::Critical,
         IDRETRY},
        {MB_YESNO | MB_ICONEXCLAMATION, {"&Yes", "&No"}, QMessageBox::Warning, IDYES},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {"&Retry", "Cancel"}, QMessageBox::NoIcon, IDRETRY},
    };
    for (const Case& c : cases) {
        // Names the style in hexadecimal, as the failures of all rows come from the same lines.
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        std::vector<std::string> row;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        const int id = BoxAnsweredBy(nullptr, c.style, [&](QMessageBox* box) {
            row = ButtonRow(box);
            icon = box->icon();
            box->defaultButton()->click();
        });
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(id, c.defaultId);
    }
}

TEST(QtBackendTest, EscapeGivesCancelOrTheOnlyButton) {
    EXPECT_EQ(BoxAnsweredBy(nullptr, MB_OKCANCEL, PressEscape), IDCANCEL);
    EXPECT_EQ(BoxAnsweredBy(nullptr, MB_YESNOCANCEL, PressEscape), IDCANCEL);
    // OK is the only button here, so Esc counts as pressing it although the box has no Cancel.
    EXPECT_EQ(BoxAnsweredBy(nullptr, MB_OK, PressEscape), IDOK);
}

TEST(QtBackendTest, EscapeAndCloseDoNothingWithoutCancel) {
    bool stillOpen = false;
    const int id = BoxAnsweredBy(nullptr, MB_YESNO | MB_DEFBUTTON2, [&](QMessageBox* box) {
        PressEscape(box);
        box->close();
        // Read before the click below, which closes the box. Esc and close() have both been tried
        // by then, and Yes/No offers no answer that they could stand for.
        stillOpen = box->isVisible() && OpenBox() == box;
        box->buttons().front()->click();  // whichever: a button, not Esc, ends it
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(id == IDYES || id == IDNO);
}

TEST(QtBackendTest, IdleProtocolOnQt) {
    RecordingApp app;
    int step = 0;
    // Stops the timer at its first tick, so the log holds "timer 7" once.
    app.frame.onTimer = [&](std::uintptr_t id) { app.frame.KillTimer(id); };
    // Returning true asks for another idle call with a higher count; returning false waits for a
    // message. Any message sets the count back to 0. Steps 0 and 1 thus log counts 0 and 1,
    // command 100 restarts them for steps 2 and 3, command 101 for step 4, and the timer that step
    // 4 waits for restarts them for step 5.
    app.onIdle = [&](long) {
        switch (step++) {
        case 0: return true;
        case 1: app.frame.PostMessage(WM_COMMAND, 100); return false;
        case 2: return true;
        case 3: app.frame.PostMessage(WM_COMMAND, 101); return true;
        case 4: app.frame.SetTimer(7, 1); return false;
        case 5: PostQuitMessage(3); return true;
        default: ADD_FAILURE() << "idle call after the quit message"; return false;
        }
    };
    EXPECT_EQ(app.Run(), 3);
    EXPECT_THAT(app.log, ElementsAre("idle 0 -> 1", "idle 1 -> 0", "command 100", "idle 0 -> 1", "idle 1 -> 1",
                                     "command 101", "idle 0 -> 0", "timer 7", "idle 0 -> 1", "exit"));
}

TEST(QtBackendTest, NoIdleCallWhileABoxIsOpenButTimersRun) {
    RecordingApp app;
    int ticks = 0;
    app.frame.onTimer = [&](std::uintptr_t id) {
        // The second tick answers the box; the timer works inside the box's loop.
        if (++ticks == 2) {
            // The timer is stopped before the box is answered, so no third tick can slip in before
            // "box 2".
            app.frame.KillTimer(id);
            QMessageBox* box = OpenBox();
            ASSERT_NE(box, nullptr);
            box->defaultButton()->click();
        }
    };
    bool opened = false;
    app.onIdle = [&](long) {
        // The idle call that follows the box ends the loop; the one that opened it stays blocked
        // in MessageBox until the second tick.
        if (opened) {
            PostQuitMessage(0);
            return false;
        }
        opened = true;
        app.log.push_back("box opens");
        // Set before the box opens, because nothing after MessageBox runs until it is answered.
        app.frame.SetTimer(3, 1);
        const int id = MessageBox(&app.frame, "Text", "SETUP", MB_OKCANCEL | MB_DEFBUTTON2);
        app.log.push_back("box " + std::to_string(id));
        return true;
    };
    app.onInit = [&] {
        app.frame.ShowWindow(SW_SHOWMAXIMIZED);
        return true;
    };
    EXPECT_EQ(app.Run(), 0);
    // Qt's own events may restart the idle count; what matters is the order around the box.
    auto open = std::find(app.log.begin(), app.log.end(), "box opens");
    ASSERT_NE(open, app.log.end());
    // The entries must follow each other directly. An idle call made while the box was open would
    // stand between them. The 2 in "box 2" is IDCANCEL, the second button of MB_OKCANCEL.
    EXPECT_EQ(*(open + 1), "timer 3");
    EXPECT_EQ(*(open + 2), "timer 3");
    EXPECT_EQ(*(open + 3), "box 2");
}

TEST(QtBackendTest, CloseBoxCallsOnCloseWhichDestroysTheMainWindow) {
    RecordingApp app;
    app.onInit = [&] {
        app.frame.ShowWindow(SW_SHOWMAXIMIZED);
        // Queued so that the close arrives from the running loop, as a user's click would, and not
        // during the start of the app.
        QTimer::singleShot(0, [&] { WidgetOf(&app.frame)->close(); });
        return true;
    };
    // The qualified call runs the base class's own OnClose, without virtual dispatch, and that
    // destroys the frame. The test posts no quit message: losing the main window is what ends Run
    // with 0.
    app.frame.onClose = [&] { app.frame.Window::OnClose(); };
    EXPECT_EQ(app.Run(), 0);
    auto close = std::find(app.log.begin(), app.log.end(), "close");
    ASSERT_NE(close, app.log.end());
    EXPECT_EQ(*(close + 1), "PostNcDestroy");
    EXPECT_EQ(*(close + 2), "exit");
    EXPECT_FALSE(app.frame.IsWindow());
}

TEST(QtBackendTest, CloseBoxIsRefusedWhenOnCloseKeepsTheWindow) {
    RecordingApp app;
    bool visibleAfterClose = false;
    app.onInit = [&] {
        app.frame.ShowWindow(SW_SHOWMAXIMIZED);
        QTimer::singleShot(0, [&] {
            QWidget* widget = WidgetOf(&app.frame);
            // QWidget::close returns false when the close event is refused. No onClose is set
            // here, so the frame stays.
            EXPECT_FALSE(widget->close());
            visibleAfterClose = widget->isVisible();
            // The window survives, so nothing else would end the loop.
            PostQuitMessage(4);
        });
        return true;
    };
    EXPECT_EQ(app.Run(), 4);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(app.frame.IsWindow());
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "close"), 1);

    // A disabled window (a modal box or dialog is open) refuses the close box without asking.
    app.frame.EnableWindow(false);
    EXPECT_FALSE(WidgetOf(&app.frame)->close());
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "close"), 1);
}

}  // namespace
}  // namespace platform::gui::test
