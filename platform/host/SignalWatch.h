// Turns SIGINT, SIGTERM and SIGHUP into interrupt requests of the message loop, so that a
// signal ends the run through the application's shut-down (the log flushed, unfinished
// files discarded) with exit code 1, as a confirmed cancel; a second signal ends the
// process at once, by that signal.
#pragma once

#include <thread>

namespace platform::host {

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
