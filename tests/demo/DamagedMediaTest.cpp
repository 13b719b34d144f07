// Damaged demo media end the run with one clear message and exit code 1; the machine keeps
// every file it had, and each file the run made is whole.
#include "tests/demo/DemoMachine.h"

#include <gtest/gtest.h>

namespace demo::test {
namespace {

namespace fs = std::filesystem;

// The machine after a complete unattended run, made once: the content every file the run
// makes must have when it is there at all.
const Tree& CompleteRun() {
    static const Tree complete = [] {
        const DemoMachine machine;
        const e2e::RunResult result = machine.Install(DemoAnswers(), false);
        if (result.exitCode != 0) throw std::runtime_error("the complete run failed: " + result.stdErr);
        return SnapshotTree(machine.DriveC());
    }();
    return complete;
}

struct DamageCase {
    const char* name;
    // Damages the copies of the disks.
    void (*damage)(const fs::path& disk1, const fs::path& disk2);
    bool secondDiskMissing;
    // The dialogs answered before the run ends: the message box after them takes its default.
    int dialogsShown;
    const char* fatalLine;
    std::vector<const char*> neverWritten;  // destinations the damage keeps from being made
};

void CutTheArchive(const fs::path& disk1, const fs::path&) {
    // The cut falls inside the data of the last member, mvxclnt.hlp.
    fs::resize_file(disk1 / "mvxclnt.bch", fs::file_size(disk1 / "mvxclnt.bch") - 100);
}

void CutTheCompressedDriver(const fs::path& disk1, const fs::path&) {
    fs::resize_file(disk1 / "mvxtcp.38_", fs::file_size(disk1 / "mvxtcp.38_") / 2);
}

void NoDamage(const fs::path&, const fs::path&) {}

// The demo's answers file up to the given section.
fs::path AnswersUpTo(const DemoMachine& machine, int sections) {
    const std::string answers = e2e::ReadHostFile(DemoAnswers());
    const fs::path path = machine.Root() / "answers.ini";
    e2e::WriteHostFile(path, answers.substr(0, answers.find("\n[" + std::to_string(sections + 1) + "]\n") + 1));
    return path;
}

class DamagedMedia : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedMedia, EndsWithItsMessageAndLeavesOnlyWholeFiles) {
    const DamageCase& damage = GetParam();
    const Tree& complete = CompleteRun();
    DemoMachine machine;
    fs::copy(DemoMedia(), machine.Root() / "media", fs::copy_options::recursive);
    machine.disk1 = machine.Root() / "media" / "disk1";
    // Without the second disk, drive A: holds an empty disk.
    machine.disk2 = damage.secondDiskMissing ? machine.Root() / "empty-disk" : machine.Root() / "media" / "disk2";
    fs::create_directories(machine.disk2);
    damage.damage(machine.disk1, machine.disk2);
    const Tree before = SnapshotTree(machine.DriveC());

    const e2e::RunResult result = machine.Install(AnswersUpTo(machine, damage.dialogsShown), false);
    EXPECT_EQ(result.exitCode, 1);
    // The fatal box is the last word of the run.
    EXPECT_TRUE(result.stdErr.ends_with(damage.fatalLine)) << result.stdErr;

    for (const auto& [path, state] : SnapshotTree(machine.DriveC())) {
        if (path == "windows/mvxsetup.log") continue;
        const auto old = before.find(path);
        const auto whole = complete.find(path);
        const bool kept = old != before.end() && old->second.content == state.content;
        const bool made = whole != complete.end() && whole->second.content == state.content;
        EXPECT_TRUE(kept || made) << path << " is neither the old file nor a whole new one";
    }
    for (const auto& [path, state] : before) {
        EXPECT_TRUE(fs::exists(machine.DriveC() / path)) << path << " was lost";
    }
    for (const char* path : damage.neverWritten) {
        EXPECT_FALSE(fs::exists(machine.DriveC() / path)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DamagedMedia,
    ::testing::Values(
        DamageCase{"TruncatedArchive",
                   CutTheArchive,
                   false,
                   6,
                   "Fatal Error: Error reading file:  D:\\mvxclnt.bch\n",
                   {"MORVANE/mvxclnt.hlp", "windows/system/mvxtcp.386"}},
        DamageCase{"DamagedCompressedFile",
                   CutTheCompressedDriver,
                   false,
                   6,
                   "Fatal Error: Error reading file:  D:\\mvxtcp.38_\n",
                   {"windows/system/mvxtcp.386"}},
        DamageCase{"SecondDiskMissing",
                   NoDamage,
                   true,
                   7,
                   "Fatal Error: The disk \"Morvane Demo Client Disk 2\" is needed: TOOLS.BCH was not found in A:\\\n",
                   {"MORVANE/tools", "MORVANE/guide"}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demo::test
