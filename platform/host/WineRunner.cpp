/*
 * Connects the kernel's program runner to Wine through two hooks. Before a program starts, its
 * environment gets the machine as Wine prefix and the registry is exchanged with the registry's
 * side winning; after it ends, the code waits for Wine's server and exchanges again with Wine's
 * files winning. The wait must come before the second exchange, as the server writes those files
 * only when it ends.
 */
#include "platform/host/WineRunner.h"

#include "platform/kernel/Environment.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/Process.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreError.h"
#include "platform/registry/WineRegistrySync.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::host {

namespace fs = std::filesystem;

namespace {

// Wine's server keeps the registry in memory and saves it when the last program of the
// prefix has ended and a few seconds passed; a program still running there (one started
// without waiting) would keep it up, so the wait is bounded.
constexpr int kServerWaitSeconds = 15;

std::string FirstWord(const std::string& command) {
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    // With no blank after the word the count is far past the end, and substr cuts it to the rest
    // of the string.
    return command.substr(start, command.find_first_of(" \t", start) - start);
}

std::string Prefix() {
    std::error_code error;
    return "WINEPREFIX=" + fs::absolute(kernel::Machine::Current().Directory(), error).string();
}

// The entry must contain '='. The sign is part of the compared name, so setting WINEPREFIX= leaves
// a variable such as WINEPREFIX2= alone, and old duplicates of the name all go.
void SetVariable(std::vector<std::string>& environment, const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& old) { return old.starts_with(name); });
    environment.push_back(entry);
}

// wineserver beside the runner's program, or from PATH.
std::string ServerOf(const std::string& command) {
    const fs::path program = FirstWord(command);
    if (program.has_parent_path()) {
        const fs::path beside = program.parent_path() / "wineserver";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return "wineserver";
}

// "wineserver -w": returns once the prefix's server has ended and so saved its registry.
void WaitForServer(const std::string& server) {
    std::vector<std::string> environment = kernel::HostProgramEnvironment();
    SetVariable(environment, Prefix());
    std::vector<std::string> arguments = {server, "-w"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // envp and argv point into the strings of the vectors above, which must not change until the
    // spawn has returned.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t id = -1;
    // If the client cannot be started there is no wait, and the caller reads back whatever the
    // files hold.
    if (::posix_spawnp(&id, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return;
    // 15 * 10 rounds of 100 ms make the limit about 15 seconds; an interrupted waitpid just uses
    // up a round.
    for (int waited = 0; waited < kServerWaitSeconds * 10; ++waited) {
        int status = 0;
        const pid_t result = ::waitpid(id, &status, WNOHANG);
        if (result == id || (result < 0 && errno != EINTR)) return;
        const timespec pause{0, 100 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    // Only the waiting client is ended, never the server.
    ::kill(id, SIGTERM);
    ::waitpid(id, nullptr, 0);
}

void Report(const char* when, const std::exception& error) {
    std::cerr << "setup-engine: Wine's registry " << when << ": " << error.what() << "\n";
}

}  // namespace

// Only the first word counts: "/usr/bin/wine64 --flag" is Wine, "env wine" is not.
bool IsWineRunner(const std::string& command) {
    return fs::path(FirstWord(command)).filename().string().starts_with("wine");
}

void UseWineRunner(const std::string& command) {
    kernel::ExeRunnerHooks hooks;
    // A failed exchange is returned as an error code, so the kernel learns that the registry did
    // not reach Wine's files.
    hooks.beforeStart = [](std::vector<std::string>& environment) -> kernel::WinError {
        SetVariable(environment, Prefix());
        try {
            registry::ExchangeWineRegistry(registry::WinePrecedence::Registry);
        } catch (const registry::StoreError& error) {
            Report("could not be written for the program", error);
            return registry::ERROR_REGISTRY_IO_FAILED;
        } catch (const registry::WineSyncError& error) {
            Report("could not be written for the program", error);
            return registry::ERROR_REGISTRY_IO_FAILED;
        }
        return kernel::ERROR_SUCCESS;
    };
    // The server's path is worked out now and stored in the hook, so the hook does not depend on
    // the command string living on.
    hooks.afterEnd = [server = ServerOf(command)] {
        WaitForServer(server);
        try {
            registry::ExchangeWineRegistry(registry::WinePrecedence::WineFiles);
        } catch (const std::exception& error) {
            // The program has already ended, so a failure here can only be reported.
            Report("could not be read back after the program", error);
        }
    };
    kernel::SetExeRunnerHooks(std::move(hooks));
}

}  // namespace platform::host
