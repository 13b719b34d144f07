/*
 * Holds what a message loop has to handle next: posted messages in order, timers with their
 * deadlines, and a quit flag kept apart from both. Post, PostQuit and a newly added timer wake the
 * backend, so that a loop blocked in its wait looks again. Take hands out a posted message first
 * and turns a due timer into WM_TIMER only when none is posted. Nothing is locked, so calls belong
 * on one thread.
 */
#include "platform/gui/MessageQueue.h"

#include "platform/gui/Backend.h"
#include "platform/gui/Window.h"

#include <algorithm>

namespace platform::gui {

namespace {

// Messages may be posted before a backend is installed (tests of the queue do).
void WakeBackend() {
    if (Backend* backend = InstalledBackend()) backend->Wake();
}

}  // namespace

MessageQueue& MessageQueue::Current() {
    static MessageQueue queue;
    return queue;
}

void MessageQueue::Post(const Message& message) {
    posted_.push_back(message);
    WakeBackend();
}

void MessageQueue::PostQuit(int exitCode) {
    quitPosted_ = true;
    quitCode_ = exitCode;
    WakeBackend();
}

int MessageQueue::TakeQuit() {
    quitPosted_ = false;
    return quitCode_;
}

void MessageQueue::SetTimer(Window* window, std::uintptr_t id, std::chrono::milliseconds interval) {
    const Clock::time_point due = Clock::now() + interval;
    for (Timer& timer : timers_) {
        // Window and id together name a timer, so setting the same pair again replaces its
        // interval and starts the period afresh.
        if (timer.window == window && timer.id == id) {
            timer.interval = interval;
            timer.due = due;
            return;
        }
    }
    timers_.push_back(Timer{window, id, interval, due});
    WakeBackend();  // a blocked wait must learn of the earlier deadline
}

bool MessageQueue::KillTimer(Window* window, std::uintptr_t id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

// Entries hold plain Window pointers and MessageLoop::Dispatch calls through them, so a window
// must be removed here before it is destroyed.
void MessageQueue::RemoveWindow(Window* window) {
    std::erase_if(posted_, [&](const Message& m) { return m.window == window; });
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

std::vector<MessageQueue::Timer>::const_iterator MessageQueue::EarliestTimer() const {
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const Timer& a, const Timer& b) { return a.due < b.due; });
}

std::optional<Message> MessageQueue::Take(Clock::time_point now) {
    if (!posted_.empty()) {
        Message message = posted_.front();
        posted_.pop_front();
        return message;
    }
    auto earliest = EarliestTimer();
    if (earliest == timers_.end() || earliest->due > now) return std::nullopt;
    // EarliestTimer yields a const iterator, so the entry is reached by index to be changed. With
    // a 100 ms interval, a timer due at 1000 but taken at 1250 is next due at 1350 and yields one
    // message, not three.
    Timer& timer = timers_[static_cast<std::size_t>(earliest - timers_.begin())];
    timer.due = now + timer.interval;
    return Message{timer.window, WM_TIMER, timer.id, 0};
}

std::optional<Message> MessageQueue::Take() {
    if (posted_.empty() && timers_.empty()) return std::nullopt;
    return Take(Clock::now());
}

bool MessageQueue::HasWaiting() const { return !posted_.empty() || (!timers_.empty() && HasWaiting(Clock::now())); }

bool MessageQueue::HasWaiting(Clock::time_point now) const {
    if (!posted_.empty()) return true;
    auto earliest = EarliestTimer();
    return earliest != timers_.end() && earliest->due <= now;
}

std::optional<std::chrono::milliseconds> MessageQueue::TimeToNextTimer(Clock::time_point now) const {
    auto earliest = EarliestTimer();
    if (earliest == timers_.end()) return std::nullopt;
    if (earliest->due <= now) return std::chrono::milliseconds(0);
    // Rounded up, so that a wait of that length finds the timer due.
    return std::chrono::ceil<std::chrono::milliseconds>(earliest->due - now);
}

}  // namespace platform::gui
