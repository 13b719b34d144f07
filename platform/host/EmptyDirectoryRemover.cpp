#include "platform/host/EmptyDirectoryRemover.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::host {

EmptyDirectoryRemover::EmptyDirectoryRemover(const std::filesystem::path& directory) {
    // The path is copied before the fork: the child calls nothing but signal, read, rmdir and
    // _exit.
    const std::string path = directory.string();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        // The run's endings are the run's: this process waits for its word or for the pipe
        // to close, which the run's end does whatever way it ends.
        for (int ending : {SIGINT, SIGTERM, SIGHUP}) std::signal(ending, SIG_IGN);
        ::close(ends[1]);
        char word = 0;
        ssize_t got;
        do {
            got = ::read(ends[0], &word, 1);
        } while (got < 0 && errno == EINTR);
        _exit(got == 1 && word == 'r' && ::rmdir(path.c_str()) == 0 ? 0 : 1);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    child_ = child;
    word_ = ends[1];
}

EmptyDirectoryRemover::~EmptyDirectoryRemover() { Finish(false); }

bool EmptyDirectoryRemover::Remove() { return Finish(true); }

bool EmptyDirectoryRemover::Finish(bool remove) {
    if (child_ < 0) return false;
    if (remove) {
        const char word = 'r';
        while (::write(word_, &word, 1) < 0 && errno == EINTR) {}
    }
    ::close(word_);
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {}
    child_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::host
