// The demo installation under test: its media made once per test program from the sources in
// examples/demo, and a machine prepared as scripts/demo.sh prepares it (Windows 95 with
// TCP/IP, then version 1.0 of the client), in a temporary directory.
#pragma once

#include "tests/support/EngineRun.h"
#include "tests/support/TreeSnapshot.h"

#include <filesystem>
#include <string>
#include <vector>

namespace demo::test {

// The demo tests compare the machines and media by their trees.
using test_support::SnapshotTree;
using test_support::Tree;

// What a program wrote on standard output, and how it ended.
struct ToolResult {
    int exitCode = -1;
    std::string output;
};
// Runs a host command line through the shell (the words quoted by the caller) and keeps its
// standard output; standard error goes to the test's.
ToolResult RunTool(const std::string& commandLine);
std::string Quote(const std::string& text);

// What lnkinfo reads of a link: its target, working directory and description, as given.
std::vector<std::string> LinkInfo(const std::filesystem::path& link);

// The media of the demo: disk1, disk2 and previous.
const std::filesystem::path& DemoMedia();
// The answers file of examples/demo.
std::filesystem::path DemoAnswers();

class DemoMachine {
public:
    // Throws when the machine cannot be prepared.
    DemoMachine();

    // Runs setup.dat of disk 1 with disk 2 in A: and the answers file; the network library
    // of version 1.0 is held open during the run when holdLibrary is set, as the running
    // monitor of version 1.0 holds it.
    e2e::RunResult Install(const std::filesystem::path& answers, bool holdLibrary,
                           const std::vector<std::string>& extraArguments = {},
                           const std::vector<std::string>& environment = {}) const;
    // setup-machine on this machine with the given (quoted) operands.
    ToolResult SetupMachine(const std::string& operands) const;

    std::filesystem::path C(const std::string& relative) const { return run_.DriveC() / relative; }

    std::filesystem::path Root() const { return run_.Root(); }
    std::filesystem::path DriveC() const { return run_.DriveC(); }

    // The media to install from; tests that damage them point these at copies.
    std::filesystem::path disk1 = DemoMedia() / "disk1";
    std::filesystem::path disk2 = DemoMedia() / "disk2";

private:
    e2e::EngineRun run_;
};

// The content of a PE image that demo-media writes with the version a.b.c.d.
std::string DemoImage(const std::string& kind, const std::string& version);

}  // namespace demo::test
