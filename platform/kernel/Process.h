// CreateProcessA, WaitForSingleObject, GetExitCodeProcess and WinExec: programs of the
// machine started on the host, never through a shell; Windows programs through a runner.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;
constexpr std::uint32_t STILL_ACTIVE = 259;

// The command that runs Windows programs (the host option --exe-runner), its words
// separated by blanks, for example "wine"; empty: Windows programs cannot run.
void SetExeRunner(const std::string& command);

// Work done around every Windows program that the runner starts: before it starts (adding
// NAME=value entries to its environment; an error fails the start with that code), and
// once after it has ended, as soon as a wait, or the collection of a closed handle's
// process, sees the end.
struct ExeRunnerHooks {
    std::function<WinError(std::vector<std::string>& environment)> beforeStart;
    std::function<void()> afterEnd;
};
void SetExeRunnerHooks(ExeRunnerHooks hooks);

// A dry run that cannot keep programs away from the machine starts none: with a reporter
// set, CreateProcess finds and checks the program as usual, then tells the reporter the
// command line instead of starting it and gives a process that has ended with 0.
void HoldProgramStarts(std::function<void(const std::string& commandLine)> reporter);

// A started process. Closing the handle does not end the process.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    bool IsOpen() const { return id_ > 0; }
    // WaitForSingleObject: WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT when
    // the time ran out first, WAIT_FAILED on a closed handle.
    std::uint32_t Wait(std::uint32_t milliseconds);
    // GetExitCodeProcess: STILL_ACTIVE until a wait has seen the end; a program ended by
    // a signal gives 128 + the signal number, as a POSIX shell reports it.
    std::uint32_t ExitCode() const { return exitCode_; }
    // CloseHandle; a process still running is collected when it ends.
    void Close();

private:
    friend Result<ProcessHandle> CreateProcess(const std::string& commandLine);
    ProcessHandle(int id, bool runnerHooks) : id_(id), runnerHooks_(runnerHooks) {}
    int id_ = -1;
    std::uint32_t exitCode_ = STILL_ACTIVE;
    // Whether the runner's afterEnd is still owed for this process.
    bool runnerHooks_ = false;
};

// CreateProcessA without an application name: the program is the command line's first
// name (a quoted name as it is; an unquoted one tried up to each blank in turn, as the
// system does), the rest are its arguments. A host program (ELF, or a script with "#!")
// runs directly; a Windows program (MZ header) through the runner. The child gets the
// machine's environment and current directory. Failures: ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a directory, no read or run permission),
// ERROR_BAD_EXE_FORMAT (neither kind, or a Windows program without a runner).
[[nodiscard]] Result<ProcessHandle> CreateProcess(const std::string& commandLine);

// WinExec: starts the program without waiting for it. Above 31 is success; else 0, or
// the error of the failed start, with ERROR_BAD_FORMAT for a bad program file. The show
// command has no effect on the host.
std::uint32_t WinExec(const std::string& commandLine, std::uint32_t showCommand);

}  // namespace platform::kernel
