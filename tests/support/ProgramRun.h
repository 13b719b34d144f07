// Runs a program of the build as a child process, its output caught in files, and tells how
// it ended.
#pragma once

#include <chrono>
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

struct ProgramRun {
    // Standard output and error go to files here (<program>.stdout, <program>.stderr), not
    // to pipes, so a chatty child never blocks on a full pipe.
    std::filesystem::path outputDirectory;
    // The child's current directory; empty: ours.
    std::filesystem::path workingDirectory = {};
    // NAME=value entries that replace ours of the same name in the child's environment.
    std::vector<std::string> environment = {};
    // The signal is sent once after this delay; never when negative.
    int signalAfterMilliseconds = -1;
    int signal = SIGINT;
    // A run that lasts longer is a hang, which is a defect: it is killed.
    std::chrono::seconds timeout = std::chrono::seconds(20);
};

// Throws when the program cannot be started.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const ProgramRun& run);

}  // namespace e2e
