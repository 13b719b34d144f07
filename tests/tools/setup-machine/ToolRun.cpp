/*
 * Starts setup-machine and setup-engine as child programs through e2e::RunProgram, both with the
 * same time limit. ToolTest::Tool puts its machine directory before the caller's arguments and
 * goes through RunTool with the root of run_ as output directory. RunEngineKilled adds SIGKILL
 * after the given number of milliseconds.
 */
#include "tests/tools/setup-machine/ToolRun.h"

#include "tests/support/ProgramPaths.h"

namespace setup_machine_test {

namespace {

// A run that lasts longer is a hang.
constexpr auto kToolTimeout = std::chrono::seconds(60);

}  // namespace

e2e::RunResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments) {
    return e2e::RunProgram(test_support::SetupMachinePath(), arguments,
                           {.outputDirectory = directory, .timeout = kToolTimeout});
}

e2e::RunResult RunEngineKilled(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                               int killAfterMilliseconds) {
    return e2e::RunProgram(test_support::EnginePath(), arguments,
                           {.outputDirectory = directory,
                            .signalAfterMilliseconds = killAfterMilliseconds,
                            .signal = SIGKILL,
                            .timeout = kToolTimeout});
}

e2e::RunResult ToolTest::Tool(const std::vector<std::string>& arguments) const {
    // The machine directory has to come first: Tool({"init"}) passes the directory, then init.
    std::vector<std::string> all = {run_.MachineDir().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunTool(run_.Root(), all);
}

}  // namespace setup_machine_test
