/*
 * Starts the engine as a child process on a private temporary directory and collects its exit code
 * or ending signal and its output. The public run methods only build the argument list; all of
 * them end in Spawn, which sets up arguments, environment and signals, polls until the child ends
 * and reads back the two output files. Those files lie at fixed paths under the root and are
 * truncated by each start, so runs on one object must follow one another and not overlap. The
 * destructor removes the whole tree, including the media and the machine.
 */
#include "EngineRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {
namespace {

// A run that does not end within this time is a hang, which is a defect.
constexpr auto kRunTimeout = std::chrono::seconds(20);

std::filesystem::path MakeTemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "setup-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer, and afterwards the
    // string holds the real directory name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// Restores write permission everywhere below the root so that the removal never
// stops at a directory a test made read-only.
void MakeWritable(const std::filesystem::path& root) {
    // Errors are collected rather than thrown because this runs inside a destructor; the first one
    // ends the walk.
    std::error_code error;
    // The iterator opens a directory only when it is advanced, so the rights added to that
    // directory in the loop body are in force by then.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Changing permissions follows links, so a link could otherwise alter a file outside the
        // root.
        if (!it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
}

}  // namespace

// Only the media directory is made here; the machine directory appears with the first run of the
// engine.
EngineRun::EngineRun() : root_(MakeTemporaryRoot()) { std::filesystem::create_directories(MediaDir()); }

EngineRun::~EngineRun() {
    std::error_code error;
    MakeWritable(root_);
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, error);
}

void EngineRun::WriteScript(const std::string& text) const { WriteHostFile(MediaDir() / "setup.dat", text); }

void EngineRun::WriteMediaFile(const std::string& relativePath, const std::string& content) const {
    WriteHostFile(MediaDir() / relativePath, content);
}

void EngineRun::WriteDriveCFile(const std::string& relativePath, const std::string& content) const {
    WriteHostFile(DriveC() / relativePath, content);
}

void EngineRun::InitMachine() const {
    // A media directory of its own, so that a setup.dat the test has already written is neither
    // run nor replaced.
    const std::filesystem::path initMedia = root_ / "init-media";
    WriteHostFile(initMedia / "setup.dat", "exit\n");
    const RunResult result =
        RunRaw({"--machine=" + MachineDir().string(), "--media=" + initMedia.string(), "--ui=headless"});
    // Stops here with the engine's own output, since a test working on a half-made machine would
    // fail later with a misleading message.
    if (result.exitCode != 0 || !std::filesystem::is_directory(DriveC())) {
        throw std::runtime_error("machine could not be created: " + result.stdErr);
    }
}

RunResult EngineRun::Run(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> full = {"--machine=" + MachineDir().string(), "--media=" + MediaDir().string(),
                                     "--ui=headless"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    // A negative delay means that no signal is sent.
    return Spawn(full, extraEnvironment, -1, 0);
}

RunResult EngineRun::RunRaw(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& extraEnvironment) const {
    return Spawn(arguments, extraEnvironment, -1, 0);
}

RunResult EngineRun::RunInterrupted(const std::vector<std::string>& arguments, int delayMilliseconds,
                                    int signal) const {
    std::vector<std::string> full = {"--machine=" + MachineDir().string(), "--media=" + MediaDir().string(),
                                     "--ui=headless"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    return Spawn(full, {}, delayMilliseconds, signal);
}

RunResult EngineRun::Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                           int interruptAfterMilliseconds, int signal) const {
    const std::string program = SETUP_ENGINE_PATH;
    const std::filesystem::path outPath = root_ / "stdout.txt";
    const std::filesystem::path errPath = root_ / "stderr.txt";

    // argv points into these strings, so the vector must be complete before the first pointer is
    // taken: growth could move the strings. The same holds for environmentStore and envp.
    std::vector<std::string> argumentStore = {program};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argumentStore) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The child's environment is ours with the extra entries replacing ours of the same name.
    std::vector<std::string> environmentStore;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Names are compared up to the "=": an extra "HOME=/x" drops the inherited HOME. An extra
        // entry such as "DISPLAY=" sets an empty value, it does not remove the variable.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& extra : extraEnvironment) {
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        }
        if (!replaced) {
            environmentStore.push_back(text);
        }
    }
    environmentStore.insert(environmentStore.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environmentStore) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its standard input meets end of file at once instead of waiting for the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child starts with default signal handling even when the test runner was
    // started with SIGINT ignored (a background job), so an interrupt can end it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGINT);
    sigaddset(&defaultSignals, SIGTERM);
    // Blocked signals are inherited across a program start, so the mask is emptied as well;
    // otherwise a signal blocked in the test runner would never reach the child.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    // Without these flags the two sets given above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawnError != 0) {
        throw std::runtime_error("cannot start " + program);
    }

    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child is still running, so the loop can watch
        // both time limits.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!interrupted && interruptAfterMilliseconds >= 0 &&
            elapsed >= std::chrono::milliseconds(interruptAfterMilliseconds)) {
            // The child has not been waited for yet, so its pid cannot have passed to another
            // process, even if it has just ended. The signal goes out once; the loop then keeps
            // waiting, and a child that survives it runs into the timeout.
            kill(pid, signal);
            interrupted = true;
        }
        if (elapsed >= kRunTimeout) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG so that the killed child is gone before its output is read and
            // no zombie stays behind.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After a timeout exitCode stays -1 and signal stays 0, so the SIGKILL sent here is not
    // mistaken for an end of the child's own.
    if (!result.timedOut) {
        if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    result.stdOut = ReadHostFile(outPath);
    result.stdErr = ReadHostFile(errPath);
    return result;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string ReadHostFile(const std::filesystem::path& path) {
    // Binary mode matters to the tests that tell CR LF from a bare LF.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
    // Creating the parents lets callers write below drive C: or into a new media subdirectory
    // without any preparation.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string FatalLine(int lineNumber, const std::string& text) {
    // FatalLine(2, "Syntax error") gives "Fatal Error: D:\setup.dat(2) : Syntax error" and an LF.
    // Long messages need their own expected text, because the 255 character cut is not applied
    // here.
    return "Fatal Error: D:\\setup.dat(" + std::to_string(lineNumber) + ") : " + text + "\n";
}

}  // namespace e2e
