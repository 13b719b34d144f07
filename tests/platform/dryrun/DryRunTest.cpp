// A dry run through the built setup-engine, with an overlay and with the copy that stands in
// where none can be mounted: the machine keeps every byte and every time, a drive that leads
// out of the machine is not walked, programs the run starts write into the view only (or do
// not start), and a mounted disk image behaves in the view as in the real run.
#include "tests/support/EngineRun.h"
#include "tests/support/EntryStatus.h"
#include "tests/support/FatImageBuilder.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

namespace dryrun::test {
namespace {

namespace fs = std::filesystem;
using e2e::EngineRun;
using e2e::ReadHostFile;
using e2e::RunResult;
using e2e::WriteHostFile;
using test_support::StatTree;

constexpr const char* kHeadline = "; the machine was not changed. The run would make:\n";
constexpr const char* kCopyNotice = "setup-engine: the dry run works on a copy of the machine (";

enum class View { Overlay, Copy };

std::string After(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? "(no \"" + marker + "\" in: " + text + ")" : text.substr(at + marker.size());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class DryRunTest : public ::testing::TestWithParam<View> {
protected:
    DryRunTest() {
        run_.InitMachine();
        fs::create_directories(Views());
    }

    fs::path Machine() const { return run_.MachineDir(); }
    fs::path Views() const { return run_.Root() / "views"; }
    // A plan's line for a path below C: given with "/".
    std::string C(const std::string& relative) const {
        std::string windows = relative;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return "  C:\\" + windows + "\n";
    }

    RunResult DryRun(std::vector<std::string> arguments = {}) const {
        arguments.insert(arguments.begin(), "--dry-run");
        std::vector<std::string> environment = {"TMPDIR=" + Views().string()};
        if (GetParam() == View::Copy) environment.push_back("SETUP_DRY_RUN_VIEW=copy");
        return run_.Run(arguments, environment);
    }

    // The overlay needs namespaces that a locked-down system may refuse: that says so in a line.
    bool OverlayRefused(const RunResult& result) const {
        return GetParam() == View::Overlay && Contains(result.stdErr, kCopyNotice);
    }

    // The copy reads the machine's links, which moves their access times (see CopyView.h).
    test_support::StatusTree Status() const {
        return StatTree(Machine(), GetParam() == View::Copy ? test_support::LinkAccessTimes::Left
                                                            : test_support::LinkAccessTimes::Kept);
    }

    void ExpectNoViewLeft() const { EXPECT_TRUE(fs::is_empty(Views())) << "a view was left in " << Views(); }

    EngineRun run_;
};

TEST_P(DryRunTest, LeavesEveryEntryAndTimeOfTheMachineAsItWas) {
    run_.WriteDriveCFile("old.txt", "old\n");
    run_.WriteDriveCFile("gone.txt", "gone\n");
    run_.WriteDriveCFile("keep/deep.txt", "deep\n");
    run_.WriteMediaFile("new.txt", "new content\n");
    // Wine's prefixes reach the whole host through such a drive; a view must not walk it.
    const fs::path outside = run_.Root() / "host";
    WriteHostFile(outside / "share" / "doc.txt", "host\n");
    fs::create_directory_symlink(outside, Machine() / "dosdevices" / "z:");
    test_support::AgeAccessTimes(outside);
    const test_support::StatusTree outsideBefore = StatTree(outside);
    run_.WriteScript(e2e::Lines({"copyfile 'D:\\new.txt' 'C:\\old.txt'", "delfile 'C:\\gone.txt'", "mkdir 'C:\\APP'",
                                 "writefile 'C:\\APP\\made.txt' 'wb'", "made", "..", "exit"}));
    test_support::AgeAccessTimes(Machine());
    const test_support::StatusTree before = Status();

    const RunResult result = DryRun();
    if (OverlayRefused(result)) GTEST_SKIP() << result.stdErr;
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(Status(), before) << "the dry run touched the machine";
    EXPECT_EQ(StatTree(outside), outsideBefore) << "the view walked the drive that leads out of the machine";
    const std::string plan = After(result.stdOut, kHeadline);
    for (const std::string& expected : {"Files created:\n" + C("APP/made.txt"), "Files replaced:\n" + C("old.txt"),
                                        "Files deleted:\n" + C("gone.txt"), "Directories created:\n" + C("APP")})
        EXPECT_TRUE(Contains(plan, expected)) << expected << "\nin\n" << plan;
    EXPECT_EQ(Contains(result.stdErr, kCopyNotice), GetParam() == View::Copy) << result.stdErr;
    ExpectNoViewLeft();
}

// Stands in for Wine: the program changes the machine as a Windows program would, through
// the prefix it is given.
constexpr const char* kWine =
    "#!/bin/sh\n"
    "printf 'from the program\\n' >> \"$WINEPREFIX/drive_c/result.txt\"\n"
    "printf 'made\\n' > \"$WINEPREFIX/drive_c/program.txt\"\n"
    "printf '[Test]\\nKey=1\\n' >> \"$WINEPREFIX/drive_c/windows/WIN.INI\"\n"
    "rm \"$WINEPREFIX/drive_c/doomed.txt\"\n";
constexpr const char* kWineServer = "#!/bin/sh\n";

TEST_P(DryRunTest, ProgramsItStartsChangeTheViewOnly) {
    for (const auto& [name, text] : {std::pair{"runner/wine", kWine}, std::pair{"runner/wineserver", kWineServer}}) {
        run_.WriteMediaFile(name, text);
        fs::permissions(run_.MediaDir() / name, fs::perms::owner_all, fs::perm_options::add);
    }
    run_.WriteMediaFile("PROG.EXE", "MZ\x90");
    run_.WriteDriveCFile("result.txt", "before\n");
    run_.WriteDriveCFile("doomed.txt", "doomed\n");
    ASSERT_TRUE(fs::exists(run_.DriveC() / "windows" / "WIN.INI"));
    // The script writes a file the program writes too: the plan names it once.
    run_.WriteScript(
        e2e::Lines({"writefile 'C:\\result.txt'", "from the script", "..", "spawn 'D:\\PROG.EXE /quiet'", "exit"}));
    test_support::AgeAccessTimes(Machine());
    const test_support::StatusTree before = Status();

    const RunResult result = DryRun({"--exe-runner=" + (run_.MediaDir() / "runner" / "wine").string()});
    if (OverlayRefused(result)) GTEST_SKIP() << result.stdErr;
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(Status(), before) << "the program touched the machine";
    EXPECT_EQ(ReadHostFile(run_.DriveC() / "result.txt"), "before\n");
    const std::string plan = After(result.stdOut, kHeadline);
    if (GetParam() == View::Overlay) {
        for (const std::string& expected :
             {C("program.txt") + "Files replaced:\n" + C("result.txt") + C("windows/WIN.INI"),
              "Files deleted:\n" + C("doomed.txt"),
              std::string("  C:\\windows\\WIN.INI [Test] Key: (none) -> \"1\"\n")})
            EXPECT_TRUE(Contains(plan, expected)) << expected << "\nin\n" << plan;
        EXPECT_FALSE(Contains(result.stdErr, "would start")) << result.stdErr;
        EXPECT_EQ(Occurrences(plan, C("result.txt")), 1u) << plan;
    } else {
        EXPECT_TRUE(Contains(result.stdErr, kCopyNotice)) << result.stdErr;
        EXPECT_TRUE(Contains(result.stdErr, "\nDry run: would start D:\\PROG.EXE /quiet\n")) << result.stdErr;
        EXPECT_FALSE(Contains(plan, "program.txt")) << plan;
    }
    ExpectNoViewLeft();
}

// What a script sees of a drive that `setup-machine mount` gave a disk image: label, damage
// and write protection are those of the real run, so the plan is what the run will do.
TEST_P(DryRunTest, MountedImageDriveIsTheSameDiskInTheView) {
    test_support::FatImageBuilder builder;
    builder.SetRootLabel("DRYDISK");
    builder.SetBootLabel("DRYDISK", 0x1234ABCD);
    builder.AddFile(0, "GOOD.TXT", "good\n");
    const std::uint32_t first = builder.AddFile(0, "LOOP.TXT", std::string(1500, 'l'));
    builder.SetFat(first + 1, static_cast<std::uint16_t>(first));
    const fs::path image = run_.Root() / "disk.img";
    WriteHostFile(image, std::string(builder.Bytes().begin(), builder.Bytes().end()));
    const e2e::RunResult mount =
        e2e::RunProgram(test_support::SetupMachinePath(), {Machine().string(), "mount", "A:", image.string()},
                        {.outputDirectory = run_.Root()});
    ASSERT_EQ(mount.exitCode, 0) << mount.stdErr;
    run_.WriteMediaFile("new.txt", "new\n");

    for (const std::vector<std::string>& script :
         {std::vector<std::string>{"getvolname V 'A:\\'", "writefile 'C:\\label.txt' 'wb'", "%V%", "..",
                                   "copyfile 'A:\\GOOD.TXT' 'C:\\good.txt'", "exit"},
          {"copyfile 'A:\\LOOP.TXT' 'C:\\loop.txt'", "exit"},
          {"copyfile 'D:\\new.txt' 'A:\\new.txt'", "exit"}}) {
        SCOPED_TRACE(script.front());
        run_.WriteScript(e2e::Lines(script));
        const RunResult dry = DryRun();
        if (OverlayRefused(dry)) GTEST_SKIP() << dry.stdErr;
        std::string dryErrors = dry.stdErr;
        if (GetParam() == View::Copy) dryErrors = dryErrors.substr(dryErrors.find('\n') + 1);
        const RunResult real = run_.Run();
        EXPECT_EQ(dry.exitCode, real.exitCode) << dry.stdErr << real.stdErr;
        EXPECT_EQ(dryErrors, real.stdErr);
        const e2e::RunResult changes = e2e::RunProgram(
            test_support::SetupMachinePath(), {Machine().string(), "changes"}, {.outputDirectory = run_.Root()});
        EXPECT_EQ(After(changes.stdOut, ")\n"), After(dry.stdOut, kHeadline));
    }
    EXPECT_EQ(ReadHostFile(run_.DriveC() / "label.txt"), "DRYDISK\n");
    ExpectNoViewLeft();
}

INSTANTIATE_TEST_SUITE_P(Views, DryRunTest, ::testing::Values(View::Overlay, View::Copy),
                         [](const ::testing::TestParamInfo<View>& info) {
                             return info.param == View::Overlay ? "Overlay" : "Copy";
                         });

}  // namespace
}  // namespace dryrun::test
