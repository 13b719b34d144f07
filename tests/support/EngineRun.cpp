/*
 * Runs the engine program on a temporary directory that each EngineRun owns, with the media and
 * the machine side by side in it. The Write methods fill the media or drive C, then Run or
 * RunInterrupted starts the program with the machine, media and headless options ahead of the
 * test's own arguments. RunRaw adds no options, for runs that must choose them. Files that have to
 * lie on an already created drive C are written after InitMachine and before the run under test.
 */
#include "tests/support/EngineRun.h"

#include "tests/support/ProgramPaths.h"

#include <stdexcept>

namespace e2e {

// Only the media directory is made here; a first run thus still meets a machine directory that
// does not exist.
EngineRun::EngineRun() : directory_("setup-e2e") { std::filesystem::create_directories(MediaDir()); }

void EngineRun::WriteScript(const std::string& text) const { WriteHostFile(MediaDir() / "setup.dat", text); }

void EngineRun::WriteMediaFile(const std::string& relativePath, const std::string& content) const {
    WriteHostFile(MediaDir() / relativePath, content);
}

void EngineRun::WriteDriveCFile(const std::string& relativePath, const std::string& content) const {
    WriteHostFile(DriveC() / relativePath, content);
}

void EngineRun::InitMachine() const {
    // A media directory of its own keeps the exit script from replacing a setup.dat the test has
    // already written.
    const std::filesystem::path initMedia = Root() / "init-media";
    WriteHostFile(initMedia / "setup.dat", "exit\n");
    // RunRaw is needed because Run would name MediaDir() as the media.
    const RunResult result =
        RunRaw({"--machine=" + MachineDir().string(), "--media=" + initMedia.string(), "--ui=headless"});
    // A zero exit code is not enough: drive C must also be there, or later file writes would
    // create it themselves and hide the failure.
    if (result.exitCode != 0 || !std::filesystem::is_directory(DriveC())) {
        throw std::runtime_error("machine could not be created: " + result.stdErr);
    }
}

std::vector<std::string> EngineRun::WithMachineAndMedia(const std::vector<std::string>& arguments) const {
    std::vector<std::string> full = {"--machine=" + MachineDir().string(), "--media=" + MediaDir().string(),
                                     "--ui=headless"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    return full;
}

RunResult EngineRun::Run(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) const {
    return RunRaw(WithMachineAndMedia(arguments), extraEnvironment);
}

RunResult EngineRun::RunRaw(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& extraEnvironment) const {
    return RunProgram(test_support::EnginePath(), arguments,
                      {.outputDirectory = Root(), .environment = extraEnvironment});
}

RunResult EngineRun::RunInterrupted(const std::vector<std::string>& arguments, int delayMilliseconds,
                                    int signal) const {
    return RunProgram(test_support::EnginePath(), WithMachineAndMedia(arguments),
                      {.outputDirectory = Root(), .signalAfterMilliseconds = delayMilliseconds, .signal = signal});
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string FatalLine(int lineNumber, const std::string& text) {
    // FatalLine(3, "text") gives "Fatal Error: D:\setup.dat(3) : text" and a line end; line
    // numbers count from 1.
    return "Fatal Error: D:\\setup.dat(" + std::to_string(lineNumber) + ") : " + text + "\n";
}

}  // namespace e2e
