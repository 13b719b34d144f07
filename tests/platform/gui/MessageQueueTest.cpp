/*
 * Checks the order in which a message queue hands out its work and how it keeps timers and the
 * quit code. Time is passed in as a time point wherever timers matter, so the tests look ahead of
 * the clock and never sleep. Quit codes are kept apart from messages and have their own calls.
 */
#include "platform/gui/MessageQueue.h"

#include "platform/gui/Window.h"

#include <gtest/gtest.h>

namespace platform::gui {
namespace {

using namespace std::chrono_literals;
using Clock = MessageQueue::Clock;

// The queue works on window pointers only; these never get a peer.
Window* const kFirst = reinterpret_cast<Window*>(0x1000);
Window* const kSecond = reinterpret_cast<Window*>(0x2000);

TEST(MessageQueueTest, PostedMessagesComeInOrderBeforeTimers) {
    MessageQueue queue;
    // Set before both posts and due at once, so only the precedence of posted messages can make it
    // come out last.
    queue.SetTimer(kFirst, 1, 0ms);
    queue.Post(Message{kFirst, WM_COMMAND, 10, 0});
    queue.Post(Message{kSecond, WM_USER, 20, 30});
    const Clock::time_point later = Clock::now() + 1ms;
    auto first = queue.Take(later);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->window, kFirst);
    EXPECT_EQ(first->message, WM_COMMAND);
    EXPECT_EQ(first->wParam, 10u);
    auto second = queue.Take(later);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message, WM_USER);
    EXPECT_EQ(second->lParam, 30);
    auto timer = queue.Take(later);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->message, WM_TIMER);
    EXPECT_EQ(timer->wParam, 1u);
}

TEST(MessageQueueTest, TimerIsDueAfterItsInterval) {
    MessageQueue queue;
    EXPECT_FALSE(queue.TimeToNextTimer());
    const Clock::time_point start = Clock::now();
    queue.SetTimer(kFirst, 7, 100ms);
    EXPECT_FALSE(queue.Take(start));
    EXPECT_FALSE(queue.HasWaiting(start));
    // SetTimer takes no time point and runs after start was read, so the wait can exceed 100ms;
    // the upper bound leaves 50ms for a slow run.
    auto wait = queue.TimeToNextTimer(start);
    ASSERT_TRUE(wait);
    EXPECT_GE(*wait, 99ms);
    EXPECT_LE(*wait, 150ms);
    const Clock::time_point due = start + 200ms;
    EXPECT_TRUE(queue.HasWaiting(due));
    EXPECT_EQ(queue.TimeToNextTimer(due), 0ms);
    auto timer = queue.Take(due);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->wParam, 7u);
    // One message however late the timer is; the next period starts when it was taken.
    EXPECT_FALSE(queue.Take(due));
    EXPECT_TRUE(queue.Take(due + 100ms));
}

TEST(MessageQueueTest, KillTimerAndRemoveWindow) {
    MessageQueue queue;
    queue.SetTimer(kFirst, 1, 0ms);
    queue.SetTimer(kSecond, 1, 0ms);
    queue.Post(Message{kFirst, WM_COMMAND, 1, 0});
    EXPECT_TRUE(queue.KillTimer(kSecond, 1));
    EXPECT_FALSE(queue.KillTimer(kSecond, 1));
    // Drops the posted command as well as the timer. With kSecond's timer already killed, nothing
    // is left even a second ahead.
    queue.RemoveWindow(kFirst);
    EXPECT_FALSE(queue.HasWaiting(Clock::now() + 1s));
    EXPECT_FALSE(queue.TimeToNextTimer());
}

TEST(MessageQueueTest, LastQuitCodeWins) {
    MessageQueue queue;
    EXPECT_FALSE(queue.QuitPosted());
    queue.PostQuit(0);
    queue.PostQuit(1);
    EXPECT_TRUE(queue.QuitPosted());
    // Taking the code also clears the posted state, as the next check shows.
    EXPECT_EQ(queue.TakeQuit(), 1);
    EXPECT_FALSE(queue.QuitPosted());
}

}  // namespace
}  // namespace platform::gui
