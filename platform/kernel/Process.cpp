// Programs of the machine started as host processes with posix_spawn.
#include "platform/kernel/Process.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Environment.h"
#include "platform/kernel/ExecutableImage.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/ProgramSearch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Starts the machine's programs as host processes and lets callers wait for them through
// ProcessHandle. CreateProcess locates the program, tells from its first bytes whether the host
// can run it or the configured runner must, and passes arguments, environment and directory to
// Spawn. The runner, its hooks, the reporter of held starts and the list of closed children are
// static, so they apply to the whole host process. The setters must therefore run before the
// starts they are meant to affect. New starts and closed handles also collect children whose
// handles were given up earlier.
std::vector<std::string>& ExeRunner() {
    static std::vector<std::string> runner;
    return runner;
}

ExeRunnerHooks& RunnerHooks() {
    static ExeRunnerHooks hooks;
    return hooks;
}

std::function<void(const std::string&)>& HeldStartReporter() {
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

// No process has this id (Linux keeps ids below 2^22), so a held start's handle never waits
// for or collects anyone.
constexpr int kHeldProcessId = 0x7FFFFFFF;

void RunAfterEnd() {
    if (RunnerHooks().afterEnd) RunnerHooks().afterEnd();
}

// Remembers whether the afterEnd hook is still owed for this child, as the handle that knew it is
// gone.
struct ClosedChild {
    int id;
    bool runnerHooks;
};

// Children whose handle was closed before they ended; collected later so that they do
// not stay behind as zombies.
std::vector<ClosedChild>& ClosedChildren() {
    static std::vector<ClosedChild> children;
    return children;
}

void CollectClosedChildren() {
    auto& children = ClosedChildren();
    std::size_t ended = 0;
    std::erase_if(children, [&ended](const ClosedChild& child) {
        int status = 0;
        const pid_t result = ::waitpid(child.id, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for. Without that case its entry would
        // stay in the list for good.
        const bool gone = result == child.id || (result < 0 && errno == ECHILD);
        if (gone && child.runnerHooks) ++ended;
        return gone;
    });
    // After the list is settled: the hook may start programs of its own.
    for (; ended > 0; --ended) RunAfterEnd();
}

// A child killed by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
// Neither form can reach STILL_ACTIVE, 259, so that value can stand for "not ended yet".
std::uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return STILL_ACTIVE;
}

enum class ProgramKind { Host, Windows };

// Decides by content, never by the file's extension. A Windows program needs no execute
// permission, because the runner is what the host executes; a host program or script does.
Result<ProgramKind> ClassifyProgram(const fs::path& host) {
    using R = Result<ProgramKind>;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return R::Failure(WinErrorFromErrno(errno));
    unsigned char head[4] = {};
    ssize_t length;
    do {
        length = ::pread(fd, head, sizeof head, 0);
    } while (length < 0 && errno == EINTR);
    // The length is tested as well, since a file shorter than the buffer fills only part of it.
    if (length >= 2 && head[0] == 'M' && head[1] == 'Z') {
        // Refused as Windows' loader refuses it, before a runner is asked to start it.
        const WinError image = CheckExecutableImage(fd);
        ::close(fd);
        if (image != ERROR_SUCCESS) return R::Failure(image);
        return ProgramKind::Windows;
    }
    ::close(fd);
    const bool elf = length == 4 && std::memcmp(head,
                                                "\x7f"
                                                "ELF",
                                                4) == 0;
    const bool script = length >= 2 && head[0] == '#' && head[1] == '!';
    if (!elf && !script) return R::Failure(ERROR_BAD_EXE_FORMAT);
    if (::access(host.c_str(), X_OK) != 0) return R::Failure(ERROR_ACCESS_DENIED);
    return ProgramKind::Host;
}

// The machine's current directory can have been removed or replaced since it was set, so it is
// resolved again for each start.
Result<fs::path> ChildDirectory() {
    auto resolved = ResolveExisting(GetCurrentDirectory());
    if (!resolved) return Result<fs::path>::Failure(resolved.Error());
    if (resolved->kind != EntryKind::Directory) return Result<fs::path>::Failure(ERROR_DIRECTORY);
    return resolved->host;
}

// The pointers lead into the strings themselves, so the vector must neither change nor go away
// while they are in use. The null at the end is what the spawn functions require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn, never a shell. The child starts with default signal handling and no
// descriptor of ours but the standard three (no handle inheritance).
Result<int> Spawn(std::vector<std::string> arguments, bool searchHostPath, std::vector<std::string> environment,
                  const fs::path& directory) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system does not let the handling of these two signals be changed, so they are left out
    // of the set to reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // A child inherits the signal mask of its parent. The empty mask keeps signals blocked here
    // from staying blocked there.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t id = -1;
    // Only a runner is looked up in the host's PATH. A host program is given by the path already
    // found for it.
    const int error = searchHostPath ? ::posix_spawnp(&id, argv[0], &actions, &attributes, argv.data(), envp.data())
                                     : ::posix_spawn(&id, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number instead of setting errno.
    if (error == ENOEXEC) return Result<int>::Failure(ERROR_BAD_EXE_FORMAT);
    if (error != 0) return Result<int>::Failure(WinErrorFromErrno(error));
    return static_cast<int>(id);
}

}  // namespace

void SetExeRunner(const std::string& command) { ExeRunner() = SplitAtBlanks(command); }

void SetExeRunnerHooks(ExeRunnerHooks hooks) { RunnerHooks() = std::move(hooks); }

void HoldProgramStarts(std::function<void(const std::string& commandLine)> reporter) {
    HeldStartReporter() = std::move(reporter);
}

// The source gives up its id and its claim on the hook, so only one handle waits for the child and
// afterEnd is not run twice for it.
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : id_(std::exchange(other.id_, -1)),
      exitCode_(other.exitCode_),
      runnerHooks_(std::exchange(other.runnerHooks_, false)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        // The child held so far is given up first, or its id would be overwritten and nobody would
        // collect it.
        Close();
        id_ = std::exchange(other.id_, -1);
        exitCode_ = other.exitCode_;
        runnerHooks_ = std::exchange(other.runnerHooks_, false);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() { Close(); }

std::uint32_t ProcessHandle::Wait(std::uint32_t milliseconds) {
    if (!IsOpen()) return WAIT_FAILED;
    // The child was collected by an earlier wait, and its id may since belong to another process,
    // so waitpid must not be called again.
    if (exitCode_ != STILL_ACTIVE) return WAIT_OBJECT_0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int status = 0;
        // An unlimited wait blocks in the system; a limited one polls. As the child is asked
        // before the clock is compared, a limit of 0 still notices one that has ended.
        const pid_t result = ::waitpid(id_, &status, milliseconds == INFINITE ? 0 : WNOHANG);
        if (result == id_) {
            exitCode_ = ExitCodeOf(status);
            // The flag is cleared before the hook runs, so the hook cannot run again for this
            // child.
            if (std::exchange(runnerHooks_, false)) RunAfterEnd();
            return WAIT_OBJECT_0;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return WAIT_FAILED;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= milliseconds) return WAIT_TIMEOUT;
        const timespec pause{0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void ProcessHandle::Close() {
    if (!IsOpen()) return;
    // Closing does not end the program. A child not yet seen to end goes to the list, and the call
    // below collects it at once if it has ended by now.
    if (exitCode_ == STILL_ACTIVE) ClosedChildren().push_back({id_, runnerHooks_});
    id_ = -1;
    runnerHooks_ = false;
    CollectClosedChildren();
}

Result<ProcessHandle> CreateProcess(const std::string& commandLine) {
    using R = Result<ProcessHandle>;
    CollectClosedChildren();
    auto located = LocateCommand(commandLine);
    if (!located) return R::Failure(located.Error());
    const fs::path& program = located->program.host;
    auto kind = ClassifyProgram(program);
    if (!kind) return R::Failure(kind.Error());
    const std::vector<std::string>& runner = ExeRunner();
    if (*kind == ProgramKind::Windows && runner.empty()) return R::Failure(ERROR_BAD_EXE_FORMAT);
    auto directory = ChildDirectory();
    if (!directory) return R::Failure(directory.Error());
    // Comes after all the checks, so a start that would fail on them fails in the same way while
    // starts are held.
    if (HeldStartReporter()) {
        HeldStartReporter()(commandLine);
        ProcessHandle ended(kHeldProcessId, false);
        // An exit code already set makes Wait report the end at once and keeps Close from listing
        // the id as a child.
        ended.exitCode_ = 0;
        return ended;
    }

    std::vector<std::string> environment = HostProgramEnvironment();
    const bool runnerHooks = *kind == ProgramKind::Windows && RunnerHooks().beforeStart;
    if (runnerHooks) {
        // The hook receives the environment before it is handed to the child, and its error stops
        // the start.
        if (const WinError error = RunnerHooks().beforeStart(environment)) return R::Failure(error);
    }
    std::vector<std::string> arguments;
    // The runner's words come first, then the program's host path, then the program's own
    // arguments.
    if (*kind == ProgramKind::Windows) arguments = runner;
    arguments.push_back(program.string());
    for (std::string& argument : CommandLineToArgv(located->arguments)) arguments.push_back(std::move(argument));
    auto id = Spawn(std::move(arguments), *kind == ProgramKind::Windows, std::move(environment), *directory);
    if (!id) return R::Failure(id.Error());
    return ProcessHandle(*id, runnerHooks);
}

std::uint32_t WinExec(const std::string& commandLine, std::uint32_t) {
    auto process = CreateProcess(commandLine);
    // WinExec reports success by a value above 31. The handle closes on return, which leaves a
    // running child to be collected later.
    if (process) return 33;
    // Codes that do not fit below 32 were reported as a bad program file.
    const WinError error = process.Error();
    // ERROR_FILE_NOT_FOUND stays 2, while ERROR_BAD_EXE_FORMAT, 193, would look like success and
    // becomes 11.
    return error < 32 ? error : ERROR_BAD_FORMAT;
}

}  // namespace platform::kernel
