/*
 * Checks the window wrapper against the headless backend that the fixture installs for each test.
 * Frames are driven through direct calls and SendMessage, then their state, the focus and the log
 * written by RecordingFrame are compared. A window object exists before Create and after
 * DestroyWindow; only between the two does IsWindow hold.
 */
#include "platform/gui/Window.h"

#include "HeadlessFixture.h"
#include "TestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace platform::gui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using WindowTest = HeadlessTest;

TEST_F(WindowTest, FrameKeepsItsState) {
    Log log;
    RecordingFrame frame(log);
    EXPECT_FALSE(frame.IsWindow());
    ASSERT_TRUE(frame.Create());
    EXPECT_TRUE(frame.IsWindow());
    // A second Create on a live window is refused and leaves the first one as it was.
    EXPECT_FALSE(frame.Create());
    EXPECT_EQ(frame.GetWindowText(), "Morvane Installation");
    EXPECT_EQ(frame.WindowRect(), (Rect{170, 128, 850, 640}));
    EXPECT_FALSE(frame.IsWindowVisible());
    EXPECT_TRUE(frame.IsWindowEnabled());

    frame.SetWindowText("Setup of Demo");
    EXPECT_EQ(frame.GetWindowText(), "Setup of Demo");
    frame.EnableWindow(false);
    EXPECT_FALSE(frame.IsWindowEnabled());
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(frame.WindowRect(), (Rect{0, 0, 1024, 768}));
    frame.ShowWindow(SW_SHOWNORMAL);
    // Maximizing must not overwrite the restored rectangle, which comes back here.
    EXPECT_EQ(frame.WindowRect(), (Rect{170, 128, 850, 640}));
    frame.ShowWindow(SW_HIDE);
    EXPECT_FALSE(frame.IsWindowVisible());

    EXPECT_TRUE(frame.DestroyWindow());
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_FALSE(frame.DestroyWindow());
    EXPECT_EQ(frame.GetWindowText(), "");
    // One entry although DestroyWindow was called twice: the refused call sends no notification.
    EXPECT_THAT(log, ElementsAre("PostNcDestroy"));
}

TEST_F(WindowTest, ScreenIs1024By768) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    // The restored main window is the middle two thirds of the screen.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 6;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 6;
    // Integer division drops the remainders: 1024 / 6 is 170 and 768 / 6 is 128, so the far corner
    // is 850, 640.
    EXPECT_EQ((Rect{x, y, 5 * x, 5 * y}), (Rect{170, 128, 850, 640}));
}

TEST_F(WindowTest, ShownWindowTakesTheFocusAndLosesItWhenDestroyed) {
    Log log;
    RecordingFrame first(log);
    RecordingFrame second(log);
    first.Create();
    second.Create();
    // Creating a window does not give it the focus; showing it does.
    EXPECT_EQ(GetFocus(), nullptr);
    first.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_EQ(GetFocus(), &first);
    second.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetFocus(), &second);
    SetFocus(&first);
    EXPECT_EQ(GetFocus(), &first);
    first.DestroyWindow();
    // The focus is cleared, not handed to second, though that window is still shown.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, SendMessageRoutesCommandsAndClose) {
    Log log;
    RecordingFrame frame(log);
    frame.Create();
    int notify = -1;
    frame.onCommand = [&](int, int code) { notify = code; };
    // The low word carries the command id 1000, the high word the notify code 1.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1000, 1));
    EXPECT_EQ(notify, 1);
    // The qualified call reaches the base handler, which destroys the window. An unqualified one
    // would enter the override again and recurse without end.
    frame.onClose = [&] { frame.Window::OnClose(); };
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_THAT(log, ElementsAre("command 1000", "close", "PostNcDestroy"));
}

TEST_F(WindowTest, WinHelpGoesToTheDebugOutput) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WinHelp(nullptr, "D:\\SETUP.HLP", HELP_CONTEXT, 42));
    EXPECT_TRUE(WinHelp(nullptr, "D:\\SETUP.HLP", HELP_QUIT, 0));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One line per call, including the HELP_QUIT that succeeds.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_THAT(err, HasSubstr("D:\\SETUP.HLP"));
    EXPECT_THAT(err, HasSubstr("42"));
}

}  // namespace
}  // namespace platform::gui::test
