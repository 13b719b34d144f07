// Runs the built setup-engine headless on a media directory made from strings.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;      // exit status; -1 when the program did not exit normally
    int signal = 0;         // the signal that ended the program, 0 when it exited
    bool timedOut = false;  // the program was killed because it ran too long
    std::string stdErr;
    std::string stdOut;
};

// One fresh temporary directory holding the media (drive D:) and the machine.
class EngineRun {
public:
    EngineRun();
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    std::filesystem::path Root() const { return root_; }
    std::filesystem::path MediaDir() const { return root_ / "media"; }
    std::filesystem::path MachineDir() const { return root_ / "machine"; }
    std::filesystem::path DriveC() const { return MachineDir() / "drive_c"; }

    // Writes setup.dat of the media.
    void WriteScript(const std::string& text) const;
    // Writes a file below the media directory (parents created).
    void WriteMediaFile(const std::string& relativePath, const std::string& content) const;
    // Writes a file below the machine's drive C: (parents created).
    void WriteDriveCFile(const std::string& relativePath, const std::string& content) const;

    // Creates the machine by running a script that only exits, so that tests can
    // place files on drive C: before the run they look at.
    void InitMachine() const;

    // Runs with --machine, --media and --ui=headless, then the given arguments.
    RunResult Run(const std::vector<std::string>& arguments = {},
                  const std::vector<std::string>& extraEnvironment = {}) const;
    // Runs with exactly the given arguments (for host option tests).
    RunResult RunRaw(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment = {}) const;
    // Starts the run, sends the signal after the delay and waits for the end.
    RunResult RunInterrupted(const std::vector<std::string>& arguments, int delayMilliseconds,
                             int signal = SIGINT) const;

private:
    RunResult Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                    int interruptAfterMilliseconds, int signal) const;

    std::filesystem::path root_;
};

// Joins lines with LF, each line ending in LF; line N of the script is lines[N-1].
std::string Lines(const std::vector<std::string>& lines);

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, const std::string& content);

// The headless line of a fatal script error in D:\setup.dat.
std::string FatalLine(int lineNumber, const std::string& text);

}  // namespace e2e
