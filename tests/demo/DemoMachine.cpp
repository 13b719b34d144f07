#include "DemoMachine.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace demo::test {

namespace fs = std::filesystem;

namespace {

// The media are made once per test program and removed at its end.
class MediaDirectory {
public:
    MediaDirectory() {
        std::string pattern = (fs::temp_directory_path() / "demo-media-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        const std::string command = Quote(std::string(SETUP_SOURCE_DIR) + "/examples/demo/make-media.sh") + " " +
                                    Quote((root_ / "media").string()) + " " + Quote(SETUP_BUILD_DIR);
        const ToolResult made = RunTool(command);
        if (made.exitCode != 0) throw std::runtime_error("make-media.sh failed: " + made.output);
    }
    ~MediaDirectory() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path Media() const { return root_ / "media"; }

private:
    fs::path root_;
};

}  // namespace

Snapshot TakeSnapshot(const fs::path& directory) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        snapshot[fs::relative(entry.path(), directory).string()] = {e2e::ReadHostFile(entry.path()), status.st_mtime};
    }
    return snapshot;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolResult RunTool(const std::string& commandLine) {
    ToolResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> LinkInfo(const fs::path& link) {
    const ToolResult info = RunTool("lnkinfo " + Quote(link.string()));
    std::vector<std::string> fields;
    for (const char* field : {"Local path", "Working directory", "Description"}) {
        const std::size_t at = info.output.find(std::string("\t") + field);
        if (at == std::string::npos) continue;
        const std::size_t value = info.output.find(": ", at) + 2;
        fields.push_back(std::string(field) + ": " + info.output.substr(value, info.output.find('\n', value) - value));
    }
    return fields;
}

const fs::path& DemoMedia() {
    static const MediaDirectory media;
    static const fs::path path = media.Media();
    return path;
}

fs::path DemoAnswers() { return fs::path(SETUP_SOURCE_DIR) / "examples" / "demo" / "answers.ini"; }

std::string DemoImage(const std::string& kind, const std::string& version) {
    const fs::path file = DemoMedia().parent_path() / (kind + "-" + version);
    if (!fs::exists(file)) {
        const ToolResult made =
            RunTool(Quote(DEMO_MEDIA_PATH) + " " + kind + " " + Quote(file.string()) + " " + version);
        if (made.exitCode != 0) throw std::runtime_error("demo-media failed: " + made.output);
    }
    return e2e::ReadHostFile(file);
}

DemoMachine::DemoMachine() {
    const std::string registry = std::string(SETUP_SOURCE_DIR) + "/examples/demo/windows.reg";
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
    if (std::find_if(extraArguments.begin(), extraArguments.end(),
                     [](const std::string& a) { return a.starts_with("--ui="); }) == extraArguments.end()) {
        arguments.push_back("--ui=headless");
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    e2e::RunResult result = run_.RunRaw(arguments, environment);
    if (held >= 0) ::close(held);
    return result;
}

ToolResult DemoMachine::SetupMachine(const std::string& operands) const {
    return RunTool(Quote(SETUP_MACHINE_PATH) + " " + Quote(run_.MachineDir().string()) + " " + operands);
}

}  // namespace demo::test
