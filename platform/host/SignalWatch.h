// Turns SIGINT, SIGTERM and SIGHUP into interrupt requests of the message loop, so that a
// signal ends the run through the application's shut-down (the log flushed, unfinished
// files discarded) with exit code 1, as a confirmed cancel; a second signal ends the
// process at once, by that signal.
#pragma once

#include <thread>

namespace platform::host {

// Holds SIGINT, SIGTERM and SIGHUP back until a SignalWatch takes them: a dry run builds its
// view first, and a signal that comes meanwhile then ends the run through the shut-down that
// removes the view instead of killing the process beside a view left behind.
void HoldEndingSignals();

class SignalWatch {
public:
    SignalWatch();
    // Puts the former handlers back.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    // Wakes the loop for each signal: a signal handler may not call into the backend.
    void WakeLoop();

    std::thread waker_;
};

}  // namespace platform::host
