#include "ToolRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace setup_machine_test {

namespace {

e2e::RunResult Spawn(const std::string& program, const std::filesystem::path& directory,
                     const std::vector<std::string>& arguments, int killAfterMilliseconds) {
    std::vector<std::string> store = {program};
    store.insert(store.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : store) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::filesystem::path out = directory / "tool-stdout.txt";
    const std::filesystem::path err = directory / "tool-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    e2e::RunResult result;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const bool killNow = killAfterMilliseconds >= 0 && elapsed >= std::chrono::milliseconds(killAfterMilliseconds);
        if (killNow || elapsed >= std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = !killNow;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.stdOut = e2e::ReadHostFile(out);
    result.stdErr = e2e::ReadHostFile(err);
    return result;
}

}  // namespace

e2e::RunResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments) {
    return Spawn(SETUP_MACHINE_PATH, directory, arguments, -1);
}

e2e::RunResult RunEngineKilled(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                               int killAfterMilliseconds) {
    return Spawn(SETUP_ENGINE_PATH, directory, arguments, killAfterMilliseconds);
}

}  // namespace setup_machine_test
