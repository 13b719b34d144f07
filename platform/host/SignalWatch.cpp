#include "platform/host/SignalWatch.h"

#include "platform/gui/Backend.h"
#include "platform/gui/Interrupt.h"
#include "platform/kernel/EndRequest.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform::host {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// The handler's way to the waker thread: a byte per signal, and 0 to end the thread. Open
// until the process ends, as the handler is in place until then; a byte that comes before
// the waker runs waits in the pipe for it.
int wakePipe[2] = {-1, -1};

// Set by the first signal; a second one ends the process at once.
volatile std::sig_atomic_t signalled = 0;

void OnSignal(int signal) {
    if (signalled) {
        // The user insists: die of the signal, as a program without a handler does.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    signalled = 1;
    const int savedErrno = errno;
    // Like a confirmed cancel: nothing is asked, the run ends with 1 through its shut-down.
    gui::RequestInterrupt(1);
    // A copy of one large file gives it up instead of finishing it first.
    kernel::RequestEnd();
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void CatchEndingSignals() {
    // Without the pipe the handler still ends the run; only the wake of an idle loop is lost.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
    // setup-engine starts the engine with them blocked, so that one that came while the
    // engine loaded waits for this handler: it comes now.
    const sigset_t ending = EndingSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

bool EndingSignalCame() { return signalled != 0; }

void HoldEndingSignals() {
    const sigset_t held = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

SignalWatch::SignalWatch() {
    if (wakePipe[0] >= 0) {
        // The waker blocks in its reads; the handler never does in its write.
        const int flags = ::fcntl(wakePipe[0], F_GETFL);
        if (flags >= 0) ::fcntl(wakePipe[0], F_SETFL, flags & ~O_NONBLOCK);
        waker_ = std::thread([this] { WakeLoop(); });
    }
    // A signal held back since HoldEndingSignals ends the run now.
    const sigset_t held = EndingSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

SignalWatch::~SignalWatch() {
    if (!waker_.joinable()) return;
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &stop, 1);
    waker_.join();
}

void SignalWatch::WakeLoop() {
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(wakePipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == 0) return;
        gui::CurrentBackend().WakeFromAnyThread();
    }
}

}  // namespace platform::host
