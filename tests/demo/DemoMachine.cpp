/*
 * Prepares media and machines for the demo tests by running host programs through the shell, and
 * turns a failed preparation into an exception. The first call of DemoMedia makes the media, and
 * DemoImage later puts single files beside them. Building a DemoMachine therefore makes the media
 * if need be, then initialises the machine, imports the registry and installs the previous
 * version, in that order. Install and SetupMachine work on that same machine directory and hand
 * back the exit code for the test to judge.
 */
#include "tests/demo/DemoMachine.h"

#include "tests/support/ProgramPaths.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace demo::test {

namespace fs = std::filesystem;

namespace {

// The media are made once per test program and removed at its end.
class MediaDirectory {
public:
    MediaDirectory() {
        // directory_ is constructed before this body runs, so Media() already has a parent
        // directory to be made in.
        const std::string command = Quote(test_support::SourceDir() + "/examples/demo/make-media.sh") + " " +
                                    Quote(Media().string()) + " " + Quote(test_support::BuildDir());
        const ToolResult made = RunTool(command);
        if (made.exitCode != 0) throw std::runtime_error("make-media.sh failed: " + made.output);
    }
    fs::path Media() const { return directory_.Path() / "media"; }

private:
    test_support::TemporaryDirectory directory_{"demo-media"};
};

}  // namespace

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
    // added and the text reopened: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolResult RunTool(const std::string& commandLine) {
    ToolResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    // The pipe is read to its end before pclose, or a program that writes much could be cut off.
    // Appending n bytes keeps NUL bytes.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // Ending by a signal gives no exit code; -1 still fails the callers' checks against 0.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> LinkInfo(const fs::path& link) {
    const std::map<std::string, std::string> info = platform::shell::test::LnkInfo(link);
    std::vector<std::string> fields;
    // The fixed order makes two results comparable, and an absent field shortens the list.
    for (const char* field : {"Local path", "Working directory", "Description"}) {
        const auto found = info.find(field);
        if (found != info.end()) fields.push_back(std::string(field) + ": " + found->second);
    }
    return fields;
}

const fs::path& DemoMedia() {
    // If the constructor throws, media stays unbuilt and the next call tries again.
    static const MediaDirectory media;
    static const fs::path path = media.Media();
    return path;
}

fs::path DemoAnswers() { return fs::path(test_support::SourceDir()) / "examples" / "demo" / "answers.ini"; }

std::string DemoImage(const std::string& kind, const std::string& version) {
    const fs::path file = DemoMedia().parent_path() / (kind + "-" + version);
    if (!fs::exists(file)) {
        const ToolResult made =
            RunTool(Quote(test_support::DemoMediaPath()) + " " + kind + " " + Quote(file.string()) + " " + version);
        if (made.exitCode != 0) throw std::runtime_error("demo-media failed: " + made.output);
    }
    return e2e::ReadHostFile(file);
}

DemoMachine::DemoMachine() {
    const std::string registry = test_support::SourceDir() + "/examples/demo/windows.reg";
    if (SetupMachine("init >/dev/null").exitCode != 0 ||
        SetupMachine("import-registry " + Quote(registry) + " >/dev/null").exitCode != 0) {
        throw std::runtime_error("setup-machine could not prepare the machine");
    }
    const e2e::RunResult previous = run_.RunRaw(
        {"--machine=" + run_.MachineDir().string(), "--media=" + (DemoMedia() / "previous").string(), "--ui=headless"});
    if (previous.exitCode != 0) throw std::runtime_error("version 1.0 did not install: " + previous.stdErr);
}

e2e::RunResult DemoMachine::Install(const fs::path& answers, bool holdLibrary,
                                    const std::vector<std::string>& extraArguments,
                                    const std::vector<std::string>& environment) const {
    // Every process counts as a user of a file, this one too.
    const int held = holdLibrary ? ::open(C("MORVANE/mvxnet.dll").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    std::vector<std::string> arguments = {"--machine=" + run_.MachineDir().string(), "--media=" + disk1.string(),
                                          "--drive=A:" + disk2.string(), "--answers=" + answers.string()};
    // A caller's own --ui= wins; headless is added just when there is none.
    if (std::find_if(extraArguments.begin(), extraArguments.end(),
                     [](const std::string& a) { return a.starts_with("--ui="); }) == extraArguments.end()) {
        arguments.push_back("--ui=headless");
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    e2e::RunResult result = run_.RunRaw(arguments, environment);
    // The descriptor has to stay open until RunRaw has returned; -1 means there is none to close.
    if (held >= 0) ::close(held);
    return result;
}

// The operands go to the shell as they are, so they may hold several words or a redirection.
ToolResult DemoMachine::SetupMachine(const std::string& operands) const {
    return RunTool(Quote(test_support::SetupMachinePath()) + " " + Quote(run_.MachineDir().string()) + " " + operands);
}

}  // namespace demo::test
