// Killing the engine while it writes the script's automatic checksum back leaves the whole
// script on the media, never a cut one.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <csignal>

namespace e2e {
namespace {

TEST(ChecksumKill, EveryKillLeavesTheWholeScript) {
    EngineRun run;
    run.InitMachine();
    // The checksum line goes to the second place, where the run never comes.
    std::vector<std::string> lines = {"goto start", "scriptchecksum \"auto_calculate_checksum\""};
    // Long enough that writing it back takes a while.
    for (int i = 0; i < 200000; ++i) lines.push_back("; filler line " + std::to_string(i) + " to count");
    lines.push_back(":start");
    lines.push_back("goto start");
    run.WriteScript(Lines(lines));
    // The first run puts the checksum in; every later one writes the same text again.
    run.RunInterrupted({run.AllowMediaWrites()}, 3000, SIGKILL);
    const std::string whole = ReadHostFile(run.MediaDir() / "setup.dat");
    ASSERT_NE(whole.find("scriptchecksum \"auto_calculate_checksum\" "), std::string::npos);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const RunResult result = run.RunInterrupted({run.AllowMediaWrites()}, 20 + attempt * 15, SIGKILL);
        ASSERT_EQ(result.signal, SIGKILL) << result.stdErr;
        ASSERT_EQ(ReadHostFile(run.MediaDir() / "setup.dat").size(), whole.size())
            << "the script is cut after a kill at " << 20 + attempt * 15 << " ms";
    }
}

}  // namespace
}  // namespace e2e
