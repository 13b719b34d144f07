// Runs setup-machine, or setup-engine killed after a delay, and collects what it wrote.
#pragma once

#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup_machine_test {

// Runs setup-machine with the arguments; output goes through files in the directory.
e2e::RunResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments);

// Starts setup-engine with the arguments and sends SIGKILL after the delay (unless it ended).
e2e::RunResult RunEngineKilled(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                               int killAfterMilliseconds);

// A test on a machine of its own, run through setup-machine.
class ToolTest : public testing::Test {
protected:
    // setup-machine on this machine: the machine directory, then the arguments.
    e2e::RunResult Tool(const std::vector<std::string>& arguments) const;

    e2e::EngineRun run_;
};

}  // namespace setup_machine_test
