// setup-engine: starts the engine, setup-engine-run, with its ending signals blocked. The
// engine's libraries take milliseconds to load before its main can catch a signal; blocked,
// a signal that comes then waits for the engine's handler, which the blocked mask and the
// pending signal reach across the exec, instead of ending the run by the signal's default
// action. Linked statically, so that nothing loads before this program's first line.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <unistd.h>

namespace {

constexpr const char* kEngine = "setup-engine-run";

// The tests' signal at the named moment "launch" (SETUP_TEST_SIGNAL=SIGTERM@launch), sent
// right after the block, as the engine sends one at its own moments.
void RaiseTestSignal() {
    const char* wanted = std::getenv("SETUP_TEST_SIGNAL");
    if (wanted == nullptr) return;
    const struct {
        const char* text;
        int signal;
    } moments[] = {{"SIGINT@launch", SIGINT}, {"SIGTERM@launch", SIGTERM}, {"SIGHUP@launch", SIGHUP}};
    for (const auto& moment : moments)
        if (std::strcmp(wanted, moment.text) == 0) ::raise(moment.signal);
}

}  // namespace

int main(int, char** argv) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    RaiseTestSignal();

    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "setup-engine: cannot tell where the program lies: %s\n", std::strerror(errno));
        return 2;
    }
    // The link is an absolute path: its directory ends at the last "/".
    self[length] = '\0';
    *std::strrchr(self, '/') = '\0';
    // Beside this program in a build; in lib/setup-engine beside its bin when installed.
    char engine[PATH_MAX + 64];
    int error = ENOENT;
    for (const char* form : {"%s/%s", "%s/../lib/setup-engine/%s"}) {
        std::snprintf(engine, sizeof engine, form, self, kEngine);
        ::execv(engine, argv);
        error = errno;
        if (error != ENOENT) break;
    }
    std::fprintf(stderr, "setup-engine: cannot start %s: %s\n", engine, std::strerror(error));
    return 2;
}
