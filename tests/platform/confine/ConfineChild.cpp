/*
 * Forks a child for a check, carries its findings back through a pipe and adds a line when the
 * child ends badly. A restriction the check applies to itself ends with the child.
 */
#include "tests/platform/confine/ConfineChild.h"

#include "platform/confine/Landlock.h"

#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace confine_test {

bool LandlockOffered() { return platform::confine::LandlockAbi() > 0; }

std::string InChild(const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipe[0]);
        const std::string report = body();
        const ssize_t written = ::write(pipe[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[512];
    // Reading to the end before waiting keeps a long report from filling the pipe and blocking the
    // child.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "the child ended with status " + std::to_string(status);
    return report;
}

void Expect(std::string& report, bool ok, const std::string& what) {
    // The text comes from errno as it stands now, so call this directly after the operation.
    if (!ok) report += what + " (" + std::strerror(errno) + ")\n";
}

}  // namespace confine_test
