// The change journal on the demo: what the installation of 2.0 changed, its undo back to 1.0
// and then back to the empty machine, and a dry run that leaves the machine as it was, to its
// last time, and plans exactly what the real run then does.
#include "tests/demo/DemoMachine.h"
#include "tests/support/EntryStatus.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace demo::test {
namespace {

namespace fs = std::filesystem;

std::string After(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? "(no \"" + marker + "\" in: " + text + ")" : text.substr(at + marker.size());
}

TEST(DemoJournal, ChangesAndUndoTakeTheMachineBackRunByRun) {
    const DemoMachine machine;
    const Tree withVersion1 = SnapshotTree(machine.DriveC());
    const std::string registryWithVersion1 = machine.SetupMachine("export-registry -").output;

    const e2e::RunResult install = machine.Install(DemoAnswers(), true);
    ASSERT_EQ(install.exitCode, 0) << install.stdErr;

    const ToolResult changes = machine.SetupMachine("changes");
    ASSERT_EQ(changes.exitCode, 0);
    const std::string c = machine.DriveC().string();
    for (const std::string& expected :
         {std::string("Run 2: setup.dat (started "),
          std::string("Files replaced:\n  C:\\MORVANE\\mvxinst.ini\n  C:\\MORVANE\\mvxnet.dll\n"),
          std::string("Directories created:\n  C:\\MORVANE\\guide\n"),
          std::string("Shortcuts created:\n  C:\\windows\\Desktop\\Morvane Client.lnk\n"),
          std::string("  C:\\windows\\WIN.INI [windows] load: \"\" -> \"C:\\MORVANE\\mvxmon.exe\"\n"),
          std::string("  C:\\windows\\SYSTEM.INI [386Enh] MvxTcp: (none) -> \"C:\\WINDOWS\\SYSTEM\\mvxtcp.386\"\n"),
          std::string("Registry keys created:\n  HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\n"),
          std::string("  HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\Client \"Version\": \"1.0\" -> \"2.0\"\n"),
          std::string("  HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\MVXIP \"MapServerAddress\": (none) -> "
                      "hex:c0,a8,01,ff\n")}) {
        EXPECT_NE(changes.output.find(expected), std::string::npos) << expected << "\nin\n" << changes.output;
    }
    const ToolResult json = machine.SetupMachine("changes 2 --json");
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_TRUE(json.output.starts_with("{\"run\": 2, \"script\": \"setup.dat\", \"arguments\": [], \"started\": "))
        << json.output;
    EXPECT_NE(json.output.find("{\"kind\": \"shortcut\", \"action\": \"created\", \"windows\": "
                               "\"C:\\\\windows\\\\Desktop\\\\Morvane Client.lnk\", \"host\": \"" +
                               c + "/windows/Desktop/Morvane Client.lnk\"}"),
              std::string::npos)
        << json.output;

    EXPECT_EQ(machine.SetupMachine("undo 1 2>/dev/null").exitCode, 1) << "run 2 lies on top of run 1";
    const ToolResult undo = machine.SetupMachine("undo");
    ASSERT_EQ(undo.exitCode, 0);
    EXPECT_TRUE(undo.output.starts_with("Undid Run 2: setup.dat (started ")) << undo.output;
    EXPECT_EQ(SnapshotTree(machine.DriveC()), withVersion1);
    EXPECT_EQ(machine.SetupMachine("export-registry -").output, registryWithVersion1);

    // Undoing version 1.0 as well leaves what a new machine with the network settings has.
    ASSERT_EQ(machine.SetupMachine("undo").exitCode, 0);
    e2e::EngineRun empty;
    const std::string tool = Quote(test_support::SetupMachinePath()) + " " + Quote(empty.MachineDir().string());
    ASSERT_EQ(RunTool(tool + " init >/dev/null && " + tool + " import-registry " +
                      Quote(test_support::SourceDir() + "/examples/demo/windows.reg") + " >/dev/null")
                  .exitCode,
              0);
    EXPECT_EQ(SnapshotTree(machine.DriveC(), test_support::TreeTimes::Left),
              SnapshotTree(empty.DriveC(), test_support::TreeTimes::Left));
    EXPECT_EQ(machine.SetupMachine("export-registry -").output, RunTool(tool + " export-registry -").output);
    EXPECT_EQ(machine.SetupMachine("undo 2>/dev/null").exitCode, 1) << "nothing is left to undo";
}

// The drive links of a machine, one "name -> target" line each.
std::string DriveLinks(const fs::path& machineDirectory) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(machineDirectory / "dosdevices"))
        lines.push_back(entry.path().filename().string() + " -> " + fs::read_symlink(entry.path()).string() + "\n");
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// Undoing the run that installed from disk images takes away the images it unpacked and puts
// its drive links back; undoing version 1.0 as well leaves drive C: alone, as init made it.
TEST(DemoJournal, UndoTakesAwayTheDiskImagesAndDriveLinksOfItsRun) {
    DemoMachine machine;
    machine.disk1 = DemoMedia() / "disk1.iso";
    machine.disk2 = DemoMedia() / "disk2.img";
    const fs::path directory = machine.DriveC().parent_path();
    const std::string linksBefore = DriveLinks(directory);

    const e2e::RunResult install = machine.Install(DemoAnswers(), true);
    ASSERT_EQ(install.exitCode, 0) << install.stdErr;
    ASSERT_TRUE(fs::exists(directory / "disk-images"));
    ASSERT_NE(DriveLinks(directory), linksBefore);
    ASSERT_EQ(machine.SetupMachine("undo").exitCode, 0);
    EXPECT_FALSE(fs::exists(directory / "disk-images"));
    EXPECT_EQ(DriveLinks(directory), linksBefore);
    ASSERT_EQ(machine.SetupMachine("undo").exitCode, 0);
    EXPECT_EQ(DriveLinks(directory), "c: -> ../drive_c\n");
}

// With the overlay, and with the copy that stands in where none can be mounted.
class DemoDryRun : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoDryRun, LeavesTheMachineAsItWasAndPlansWhatTheRunDoes) {
    const DemoMachine machine;
    const bool copy = GetParam() == "copy";
    // The copy reads the machine's links, which moves their access times.
    const auto links = copy ? test_support::LinkAccessTimes::Left : test_support::LinkAccessTimes::Kept;
    const fs::path machineDirectory = machine.DriveC().parent_path();
    const Tree before = SnapshotTree(machineDirectory);
    // Not even a time of the machine moves: every access time lies before its entry's
    // modification, so that any read through the machine would move it.
    test_support::AgeAccessTimes(machineDirectory);
    const test_support::StatusTree statusBefore = test_support::StatTree(machineDirectory, links);

    const e2e::RunResult dry =
        machine.Install(DemoAnswers(), true, {"--dry-run"}, {"SETUP_DRY_RUN_VIEW=" + GetParam()});
    ASSERT_EQ(dry.exitCode, 0) << dry.stdErr;
    if (!copy && dry.stdErr.find("works on a copy of the machine") != std::string::npos)
        GTEST_SKIP() << "this system gives no overlay: " << dry.stdErr;
    EXPECT_EQ(test_support::StatTree(machineDirectory, links), statusBefore) << "the dry run touched the machine";
    EXPECT_EQ(SnapshotTree(machineDirectory), before) << "the dry run changed the machine";
    EXPECT_TRUE(machine.SetupMachine("changes").output.starts_with("Run 1: ")) << "the dry run is in the journal";
    const std::string plan =
        After(dry.stdOut, "Dry run of setup.dat (exit code 0); the machine was not changed. The run would make:\n");

    const e2e::RunResult real = machine.Install(DemoAnswers(), true);
    ASSERT_EQ(real.exitCode, 0) << real.stdErr;
    const ToolResult changes = machine.SetupMachine("changes");
    EXPECT_TRUE(changes.output.starts_with("Run 2: ")) << changes.output;
    EXPECT_EQ(After(changes.output, ")\n"), plan);
    EXPECT_NE(plan.find("Files replaced:\n"), std::string::npos) << plan;
}

INSTANTIATE_TEST_SUITE_P(DemoJournal, DemoDryRun, ::testing::Values("overlay", "copy"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace demo::test
