/*
 * Starts a program with posix_spawn, its input from /dev/null and its output into files, and
 * blocks the caller until it has ended. A polling loop sends the optional signal once and kills
 * the child at the timeout. The output files are read only after the child has been waited for, so
 * they hold what it wrote up to its end.
 */
#include "tests/support/ProgramRun.h"

#include "tests/support/HostFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// Our environment with the extra entries replacing ours of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        // Compares the parts before '=': an extra "LANG=C" drops our "LANG=de_DE", and the
        // insertion below adds the new entry, so the name does not appear twice.
        for (const auto& added : extra) replaced = replaced || added.substr(0, added.find('=')) == name;
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

// The pointers lead into the strings' own buffers, so the vector must outlive their use and stay
// unchanged meanwhile. The null pointer at the end is how the spawned program finds the end of the
// list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const ProgramRun& run) {
    const std::string name = std::filesystem::path(program).filename().string();
    // "/build/tool" writes to "tool.stdout". A second run of the same program with the same output
    // directory overwrites the first one's files.
    const std::filesystem::path outPath = run.outputDirectory / (name + ".stdout");
    const std::filesystem::path errPath = run.outputDirectory / (name + ".stderr");

    // By convention the first argument is the program itself.
    std::vector<std::string> argumentStore = {program};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = Pointers(argumentStore);
    std::vector<std::string> environmentStore = ChildEnvironment(run.environment);
    const std::vector<char*> envp = Pointers(environmentStore);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so relative output paths are still resolved
    // against our directory. The program is started after the change, so a relative program path
    // would be looked up in the new directory.
    if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
    // The child starts with default signal handling even when the test runner was
    // started with SIGINT ignored (a background job), so an interrupt can end it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGINT);
    sigaddset(&defaultSignals, SIGTERM);
    sigset_t noSignals;
    // An empty mask, because the child would otherwise inherit the signals blocked in the calling
    // thread, and a blocked SIGINT would not reach it.
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    // Without these flags posix_spawn ignores both signal sets.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) throw std::runtime_error("cannot start " + program);

    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    int status = 0;
    for (;;) {
        // Returns 0 while the child still runs, and its pid once it has ended.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!signalled && run.signalAfterMilliseconds >= 0 &&
            elapsed >= std::chrono::milliseconds(run.signalAfterMilliseconds)) {
            // The child has not been waited for yet, so its pid cannot have passed to another
            // process, even if it ended just now.
            kill(pid, run.signal);
            signalled = true;
        }
        if (elapsed >= run.timeout) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is gone, so that it does not remain as a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After a timeout the status only tells of our own SIGKILL, so exitCode stays -1 and signal 0;
    // timedOut alone marks such a run.
    if (!result.timedOut) {
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    result.stdOut = test_support::ReadHostFile(outPath);
    result.stdErr = test_support::ReadHostFile(errPath);
    return result;
}

}  // namespace e2e
