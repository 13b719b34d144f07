// Runs the built setup-engine headless on a media directory made from strings.
#pragma once

#include "tests/support/HostFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TemporaryDirectory.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The tests of runs read and write host files by these names.
using test_support::ReadHostFile;
using test_support::WriteHostFile;

// One fresh temporary directory holding the media (drive D:) and the machine.
class EngineRun {
public:
    EngineRun();

    std::filesystem::path Root() const { return directory_.Path(); }
    std::filesystem::path MediaDir() const { return Root() / "media"; }
    std::filesystem::path MachineDir() const { return Root() / "machine"; }
    std::filesystem::path DriveC() const { return MachineDir() / "drive_c"; }
    // The media are read-only to a confined run: the option that lets a test's script and
    // programs write there (the automatic checksum, programs that record into their directory).
    std::string AllowMediaWrites() const { return "--allow-write=" + MediaDir().string(); }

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
    std::vector<std::string> WithMachineAndMedia(const std::vector<std::string>& arguments) const;

    test_support::TemporaryDirectory directory_;
};

// Joins lines with LF, each line ending in LF; line N of the script is lines[N-1].
std::string Lines(const std::vector<std::string>& lines);

// The headless line of a fatal script error in D:\setup.dat.
std::string FatalLine(int lineNumber, const std::string& text);

}  // namespace e2e
