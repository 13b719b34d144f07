// The thread's message queue: posted messages, timers and the quit message, kept by the
// framework so that every backend and every (nested) message loop shares them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace platform::gui {

class Window;

struct Message {
    Window* window = nullptr;  // none: a message to the thread itself
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class MessageQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The queue of the user-interface thread (there is only that one).
    static MessageQueue& Current();

    // Queues the message and wakes the backend's wait.
    void Post(const Message& message);
    // The loop ends after the current message; the last code posted wins, as with Win32.
    void PostQuit(int exitCode);
    bool QuitPosted() const { return quitPosted_; }
    // Removes the quit message (the main loop does when it ends) and returns its code.
    int TakeQuit();

    void SetTimer(Window* window, std::uintptr_t id, std::chrono::milliseconds interval);
    bool KillTimer(Window* window, std::uintptr_t id);
    // A window that is gone receives nothing more: its messages and timers are dropped.
    void RemoveWindow(Window* window);

    // The next message: the oldest posted one, else WM_TIMER of a due timer (whose next
    // period starts now, so late timers do not pile up, as with Win32).
    std::optional<Message> Take(Clock::time_point now);
    bool HasWaiting(Clock::time_point now) const;
    // The same at the present moment; the clock is read only when a timer could be due,
    // since the loop asks between every two idle calls.
    std::optional<Message> Take();
    bool HasWaiting() const;
    // How long until the next timer is due (zero when one is due); none without timers.
    std::optional<std::chrono::milliseconds> TimeToNextTimer(Clock::time_point now = Clock::now()) const;

private:
    struct Timer {
        Window* window;
        std::uintptr_t id;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::vector<Timer>::const_iterator EarliestTimer() const;

    std::deque<Message> posted_;
    std::vector<Timer> timers_;
    bool quitPosted_ = false;
    int quitCode_ = 0;
};

}  // namespace platform::gui
