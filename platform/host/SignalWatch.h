// Turns SIGINT, SIGTERM and SIGHUP into a request to end the run, so that a signal ends it
// through the application's shut-down (the log flushed, unfinished files discarded, the
// journal's record of the run ended) with exit code 1, as a confirmed cancel; a second
// signal ends the process at once, by that signal.
#pragma once

#include <thread>

namespace platform::host {

// First thing in main: from here until the process ends no ending signal takes the default
// action, whatever the run is doing (starting, waiting for the journal, the closing sync,
// the restart of the machine). A signal that comes before the message loop runs ends the
// run at its first look; one that comes after it makes the exit code 1.
void CatchEndingSignals();
// Whether an ending signal has come.
bool EndingSignalCame();

// Holds SIGINT, SIGTERM and SIGHUP back until a SignalWatch takes them: a dry run builds its
// view first (the copy that stands in for one looks for a held signal and stops early), and
// the signal then ends the run through the shut-down that removes the view.
void HoldEndingSignals();

// Wakes the message loop for a signal while the backend is installed: a signal handler may
// not call into the backend.
class SignalWatch {
public:
    // Also lets the signals held by HoldEndingSignals in.
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    void WakeLoop();

    std::thread waker_;
};

}  // namespace platform::host
