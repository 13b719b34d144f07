/*
 * Runs a recording application on the headless backend and checks the order in which its loop
 * handles messages, idle calls, timers and quit requests. The tests hang lambdas on the
 * application and its frame, call Run, and compare its result and a log. Application and frame
 * write to the same log, so one expected list shows the order across both. An idle entry includes
 * the hook's result and is written after the hook returns, so whatever the hook causes directly
 * stands before it.
 */
#include "platform/gui/Application.h"

#include "HeadlessFixture.h"
#include "TestApp.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace platform::gui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ApplicationTest = HeadlessTest;

// The qualified calls go past the recording override to the framework's own hook, so its answer is
// seen without a lambda.
TEST_F(ApplicationTest, FrameworkIdleAsksForMoreOnlyAtCountZero) {
    RecordingApp app;
    EXPECT_TRUE(app.Application::OnIdle(0));
    EXPECT_FALSE(app.Application::OnIdle(1));
    EXPECT_FALSE(app.Application::OnIdle(2));
}

// Current follows the lifetime of the object: it is set without a call to Run and is null again
// once the object is gone.
TEST_F(ApplicationTest, CurrentIsTheLiveApplication) {
    {
        RecordingApp app;
        EXPECT_EQ(Application::Current(), &app);
        EXPECT_EQ(app.AppName(), "SETUP");
    }
    EXPECT_EQ(Application::Current(), nullptr);
}

TEST_F(ApplicationTest, IdleCountRestartsAfterEveryMessageAndStopsAfterFalse) {
    RecordingApp app;
    // Counts the hook's calls over the whole run, whereas the argument it ignores is the loop's
    // idle count, which restarts. Step 2 is called with count 2; after command 100, step 3 gets
    // count 0 again. Step 4 returns true with command 101 waiting, and the message still goes
    // before another idle call.
    int step = 0;
    // A timer repeats until it is killed; without this, further "timer 7" entries could get into
    // the log.
    app.frame.onTimer = [&](std::uintptr_t id) { app.frame.KillTimer(id); };
    app.onIdle = [&](long) {
        switch (step++) {
        case 0: return true;
        case 1: return true;
        case 2: app.frame.PostMessage(WM_COMMAND, 100); return false;  // waits for the message
        case 3: return true;
        case 4: app.frame.PostMessage(WM_COMMAND, 101); return true;  // the message comes first
        case 5: app.frame.SetTimer(7, 1); return false;               // only the timer can wake the loop
        case 6: PostQuitMessage(3); return true;                      // ends the loop after this call
        default: ADD_FAILURE() << "idle call after the quit message"; return false;
        }
    };
    EXPECT_EQ(app.Run(), 3);
    EXPECT_THAT(app.log, ElementsAre("idle 0 -> 1", "idle 1 -> 1", "idle 2 -> 0", "command 100", "idle 0 -> 1",
                                     "idle 1 -> 1", "command 101", "idle 0 -> 0", "timer 7", "idle 0 -> 1", "exit"));
}

TEST_F(ApplicationTest, FrameworkIdleWaitsAfterCountOne) {
    // With the framework's own idle hook: two calls after each message, then sleep.
    RecordingApp app;
    int timers = 0;
    // The timer runs only while the loop sleeps, so nothing else can come in between.
    app.onIdle = [&](long count) {
        // The framework's hook gives true for 0 and false for 1, so each round has two idle calls.
        // The timer is set only on false, just before the loop goes to sleep.
        const bool more = app.Application::OnIdle(count);
        if (!more) app.frame.SetTimer(1, 1);
        return more;
    };
    app.frame.onTimer = [&](std::uintptr_t id) {
        app.frame.KillTimer(id);
        // Two rounds are needed to show that the count restarts after a timer message just as
        // after a command.
        if (++timers == 2) PostQuitMessage(0);
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.log,
                ElementsAre("idle 0 -> 1", "idle 1 -> 0", "timer 1", "idle 0 -> 1", "idle 1 -> 0", "timer 1", "exit"));
}

TEST_F(ApplicationTest, PostQuitMessageCodeIsTheExitCode) {
    RecordingApp app;
    app.onIdle = [&](long) {
        PostQuitMessage(1);
        // Asks for another idle call, but the quit message is taken first, so there is no "idle 1"
        // in the log.
        return true;
    };
    EXPECT_EQ(app.Run(), 1);
    EXPECT_THAT(app.log, ElementsAre("idle 0 -> 1", "exit"));
}

TEST_F(ApplicationTest, DestroyingTheMainWindowEndsTheRunWithZero) {
    RecordingApp app;
    // The result of PostMessage doubles as the success of the start. The command is already queued
    // when the loop begins, which is why it is handled before any idle call.
    app.onInit = [&] { return app.frame.PostMessage(WM_COMMAND, MAKEWPARAM(1, 0)); };
    app.frame.onCommand = [&](int, int) { app.frame.DestroyWindow(); };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.log, ElementsAre("command 1", "PostNcDestroy", "exit"));
    // The end of the main window makes the loop quit with 0 and also clears the application's
    // pointer to it.
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_FALSE(app.frame.IsWindow());
}

TEST_F(ApplicationTest, DestroyThenQuitWithOneGivesOne) {
    // The engine's way out after a fatal error: destroy the main window, then quit with 1.
    RecordingApp app;
    app.onIdle = [&](long) {
        // Destroying the main window asks for exit code 0 by itself, as the test above shows. The
        // later request with 1 must win, so the order of these two calls matters.
        app.frame.DestroyWindow();
        PostQuitMessage(1);
        return false;
    };
    EXPECT_EQ(app.Run(), 1);
    EXPECT_THAT(app.log, ElementsAre("PostNcDestroy", "idle 0 -> 0", "exit"));
}

TEST_F(ApplicationTest, FailedInitInstanceRunsNoLoop) {
    RecordingApp app;
    app.onInit = [] { return false; };
    // A refused start still destroys the frame and runs ExitInstance, and the result is 0 as after
    // a normal end.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.log, ElementsAre("PostNcDestroy", "exit"));
}

TEST_F(ApplicationTest, MessagesToADestroyedWindowAreDropped) {
    RecordingApp app;
    // Shares the application's log, so a command 5 or timer 6 that was delivered after all would
    // show up in the list.
    RecordingFrame other(app.log);
    app.onInit = [&] {
        other.Create();
        other.PostMessage(WM_COMMAND, 5);
        other.SetTimer(6, 0);
        // This is not the main window, so its end does not quit the loop. The first
        // "PostNcDestroy" in the log is from here, the second from the frame after its close.
        other.DestroyWindow();
        return app.frame.PostMessage(WM_CLOSE);
    };
    // The hook hands on to the framework's OnClose, which destroys the frame and so ends the run.
    app.frame.onClose = [&] { app.frame.Window::OnClose(); };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.log, ElementsAre("PostNcDestroy", "close", "PostNcDestroy", "exit"));
    EXPECT_FALSE(other.PostMessage(WM_COMMAND, 5));
}

TEST_F(ApplicationTest, HeadlessWaitForNothingEndsWithOne) {
    RecordingApp app;
    // No message, no timer and no wish for more idle calls: nothing could ever wake the loop. The
    // headless backend then gives up with code 1 and exactly one line on standard error.
    app.onIdle = [](long) { return false; };
    ::testing::internal::CaptureStderr();
    const int code = app.Run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err, HasSubstr("cannot continue"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_THAT(app.log, ElementsAre("idle 0 -> 0", "exit"));
}

TEST_F(ApplicationTest, TimersRunInsideANestedModalLoopWithoutIdleCalls) {
    RecordingApp app;
    int ticks = 0;
    app.frame.onTimer = [&](std::uintptr_t) { ++ticks; };
    app.onIdle = [&](long count) {
        // Keeps a further idle call from starting the modal loop a second time.
        if (count > 0) return false;
        app.frame.SetTimer(9, 1);
        // RunModal returns true when its condition is met and false when a quit message ends it.
        // The three ticks arrive with no idle entry between them, so the nested loop makes no idle
        // calls of its own.
        const bool done = MessageLoop::RunModal([&] { return ticks == 3; });
        app.log.push_back(done ? "modal done" : "modal quit");
        app.frame.KillTimer(9);
        PostQuitMessage(2);
        return true;
    };
    EXPECT_EQ(app.Run(), 2);
    EXPECT_THAT(app.log, ElementsAre("timer 9", "timer 9", "timer 9", "modal done", "idle 0 -> 1", "exit"));
}

TEST_F(ApplicationTest, QuitEndsANestedModalLoopAndTheMainLoop) {
    RecordingApp app;
    app.onIdle = [&](long) {
        app.frame.PostMessage(WM_COMMAND, 1);
        // The condition is never true, so only the quit message can end this loop. It must leave
        // the quit and its code for the main loop, which then returns 5 even though the hook asks
        // for more idle calls.
        const bool done = MessageLoop::RunModal([] { return false; });
        app.log.push_back(done ? "modal done" : "modal quit");
        return true;
    };
    app.frame.onCommand = [](int, int) { PostQuitMessage(5); };
    EXPECT_EQ(app.Run(), 5);
    EXPECT_THAT(app.log, ElementsAre("command 1", "modal quit", "idle 0 -> 1", "exit"));
}

TEST_F(ApplicationTest, MessageBoxAfterTheLoopStillWorks) {
    // The main loop takes the quit message off the queue, as GetMessage does.
    class BoxAtExit : public RecordingApp {
    public:
        int ExitInstance() override {
            boxResult = MessageBox(nullptr, "bye", "SETUP", MB_OKCANCEL);
            return RecordingApp::ExitInstance();
        }
        // Starts at 0, which is no button's id, so IDOK at the end proves that the box was shown
        // and answered.
        int boxResult = 0;
    } app;
    app.onIdle = [](long) {
        PostQuitMessage(4);
        return false;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SETUP: bye\n");
    EXPECT_EQ(app.boxResult, IDOK);
}

}  // namespace
}  // namespace platform::gui::test
