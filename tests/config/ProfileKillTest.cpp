// Killing the engine while it saves profiles leaves each file old or new, never half written.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace e2e {
namespace {

// A profile large enough that writing it takes a while, with one changing key.
std::string BigProfile(const std::string& counter) {
    std::string text = "[data]\r\ncounter=" + counter + "\r\n";
    for (int i = 0; i < 30000; ++i) text += "filler" + std::to_string(i) + "=" + std::string(80, 'x') + "\r\n";
    return text;
}

// The counter of a file that is exactly one of the states a save can leave; none otherwise.
std::optional<std::string> CounterOf(const std::string& content) {
    const std::string prefix = "[data]\r\ncounter=";
    if (!content.starts_with(prefix)) return std::nullopt;
    const std::size_t end = content.find("\r\n", prefix.size());
    if (end == std::string::npos) return std::nullopt;
    const std::string counter = content.substr(prefix.size(), end - prefix.size());
    if (content != BigProfile(counter)) return std::nullopt;
    return counter;
}

TEST(ProfileKill, EveryKillLeavesTheOldFileOrTheNewOne) {
    EngineRun run;
    run.InitMachine();
    run.WriteDriveCFile("saved.ini", BigProfile("0"));
    run.WriteDriveCFile("direct.ini", BigProfile("0"));
    run.WriteScript(Lines({"inifile saved 'C:\\saved.ini' load", "inifile direct 'C:\\direct.ini'", "set N 0", ":loop",
                           "eval N %N% 1 +", "iniputvar saved 'data' 'counter' '%N%'", "inifile saved save",
                           "iniputvar direct 'DATA' 'Counter' '%N%'", "goto loop"}));

    std::set<std::string> seen;
    // The delays spread over the first part of the run, where the saves follow each other.
    for (int attempt = 0; attempt < 24; ++attempt) {
        // SIGKILL: an interrupt would let the save in progress finish first.
        const RunResult result = run.RunInterrupted({}, 150 + (attempt * 53) % 500, SIGKILL);
        ASSERT_EQ(result.signal, SIGKILL) << "the run was not killed: " << result.stdErr;
        for (const char* name : {"saved.ini", "direct.ini"}) {
            const std::optional<std::string> counter = CounterOf(ReadHostFile(run.DriveC() / name));
            ASSERT_TRUE(counter.has_value()) << name << " is torn after attempt " << attempt;
            seen.insert(std::string(name) + "=" + *counter);
        }
    }
    // The kills came while the saves were going on, not only before the first one.
    EXPECT_GE(seen.size(), 5u);
}

}  // namespace
}  // namespace e2e
