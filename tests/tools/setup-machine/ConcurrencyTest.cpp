// The store under load: two engines writing at once, and engines killed in the middle of writes.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace setup_machine_test {
namespace {

using e2e::EngineRun;
using e2e::RunResult;

// A script that writes count values v0000, v0001, ... into HKLM\Software\<key>, the key
// named by the variable KEY.
std::string WritingScript(int count) {
    std::string script = "regkey k hklm 'Software\\%KEY%'\nregcreatekey k\n";
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "regsetvalue k 'v%04d' %d\n", i, i);
        script += line;
    }
    return script + "exit\n";
}

// The numbers of the values in the export, in their order.
std::vector<int> ValueNumbers(const std::string& exported) {
    std::vector<int> numbers;
    const std::regex value("\"v(\\d{4})\"=dword:([0-9a-f]{8})");
    for (auto it = std::sregex_iterator(exported.begin(), exported.end(), value); it != std::sregex_iterator(); ++it) {
        const int number = std::stoi((*it)[1]);
        EXPECT_EQ(std::stoi((*it)[2], nullptr, 16), number);
        numbers.push_back(number);
    }
    return numbers;
}

TEST(RegistryStore, TwoEnginesWritingAtOnceBothSucceed) {
    // Both engines run from one media: the machine has one drive D:, which each run mounts.
    EngineRun first;
    EngineRun second;
    first.InitMachine();
    constexpr int kCount = 1500;
    first.WriteScript(WritingScript(kCount));
    // Without the journal: recorded runs of one machine take turns, and this is about the store.
    const std::vector<std::string> common = {"--machine=" + first.MachineDir().string(),
                                             "--media=" + first.MediaDir().string(), "--ui=headless", "--no-journal"};
    RunResult results[2];
    std::thread other([&] {
        std::vector<std::string> arguments = common;
        arguments.push_back("/KEY:Second");
        results[1] = second.RunRaw(arguments);
    });
    std::vector<std::string> arguments = common;
    arguments.push_back("/KEY:First");
    results[0] = first.RunRaw(arguments);
    other.join();
    for (const RunResult& result : results) {
        EXPECT_EQ(result.exitCode, 0) << result.stdErr;
        EXPECT_EQ(result.stdErr, "");
    }
    for (const std::string key : {"First", "Second"}) {
        const RunResult exported = RunTool(first.Root(), {first.MachineDir().string(), "export-registry", "-",
                                                          "HKEY_LOCAL_MACHINE\\Software\\" + key});
        const std::vector<int> numbers = ValueNumbers(exported.stdOut);
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kCount)) << key;
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(numbers[static_cast<std::size_t>(i)], i);
    }
}

TEST(RegistryStore, AKilledEngineLeavesAPrefixOfItsWrites) {
    EngineRun run;
    run.InitMachine();
    constexpr int kCount = 4000;
    run.WriteScript(WritingScript(kCount));
    const std::vector<std::string> arguments = {"--machine=" + run.MachineDir().string(),
                                                "--media=" + run.MediaDir().string(), "--ui=headless", "/KEY:Kill"};
    std::size_t previous = 0;
    bool killedMidway = false;
    for (int round = 0; round < 8; ++round) {
        const RunResult killed = RunEngineKilled(run.Root(), arguments, 40 + 45 * round);
        const RunResult exported = RunTool(
            run.Root(), {run.MachineDir().string(), "export-registry", "-", "HKEY_LOCAL_MACHINE\\Software\\Kill"});
        if (killed.signal == 0) {
            // The script ended before the kill: everything is there.
            EXPECT_EQ(killed.exitCode, 0);
        }
        if (exported.exitCode != 0) {
            // Killed before the key was created.
            EXPECT_NE(exported.stdErr.find("no key"), std::string::npos) << exported.stdErr;
            continue;
        }
        const std::vector<int> numbers = ValueNumbers(exported.stdOut);
        // Each run rewrites the same values, so the store holds the longest prefix written so far.
        ASSERT_GE(numbers.size(), previous);
        for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i));
        killedMidway = killedMidway || (killed.signal != 0 && numbers.size() > 0 && numbers.size() < kCount);
        previous = numbers.size();
    }
    EXPECT_TRUE(killedMidway) << "no kill landed in the middle of the writes";
}

}  // namespace
}  // namespace setup_machine_test
