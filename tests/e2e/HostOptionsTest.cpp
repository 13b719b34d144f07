// The host options: the machine, the media, the drives and wrong options (exit code 2).
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A wrong option ends the program before any script line with one line on stderr.
void ExpectOptionError(const RunResult& result, const std::string& mentioned) {
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 2);
    ASSERT_FALSE(result.stdErr.empty());
    EXPECT_EQ(std::count(result.stdErr.begin(), result.stdErr.end(), '\n'), 1) << result.stdErr;
    EXPECT_EQ(result.stdErr.back(), '\n');
    EXPECT_NE(result.stdErr.find(mentioned), std::string::npos) << result.stdErr;
    EXPECT_EQ(result.stdErr.find("T: ran"), std::string::npos);
}

class HostOptions : public testing::Test {
protected:
    void SetUp() override { run_.WriteScript(Lines({"message \"ran\" \"T\"", "exit"})); }
    std::string Machine() const { return "--machine=" + run_.MachineDir().string(); }
    std::string Media() const { return "--media=" + run_.MediaDir().string(); }

    EngineRun run_;
};

TEST_F(HostOptions, UnknownOption) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=headless", "--bogus-option"}), "--bogus-option");
}

TEST_F(HostOptions, MissingMediaDirectory) {
    const std::string missing = (run_.Root() / "no-such-media").string();
    ExpectOptionError(run_.RunRaw({Machine(), "--media=" + missing, "--ui=headless"}), missing);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(HostOptions, UnknownWindowsVersion) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=headless", "--windows=98"}), "98");
}

// The window toolkit aborts when its display cannot be reached, so such a display is
// found out first: --ui=gui says so, --ui=auto runs unattended.
const std::vector<std::string> kUnreachableDisplay = {"DISPLAY=:97", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

TEST_F(HostOptions, UnreachableDisplayWithWindowRequested) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=gui"}, kUnreachableDisplay), "--ui=headless");
}

TEST_F(HostOptions, UnreachableDisplayRunsUnattended) {
    const RunResult result = run_.RunRaw({Machine(), Media()}, kUnreachableDisplay);
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "T: ran\n");
}

TEST_F(HostOptions, UnknownUserInterface) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=telepathy"}), "telepathy");
}

TEST_F(HostOptions, MachineThatCannotBeCreated) {
    WriteHostFile(run_.Root() / "plainfile", "x");
    const std::string machine = (run_.Root() / "plainfile" / "machine").string();
    ExpectOptionError(run_.RunRaw({"--machine=" + machine, Media(), "--ui=headless"}), machine);
}

TEST_F(HostOptions, NewMachineHasDriveCAndWindowsDirectories) {
    const RunResult result = run_.RunRaw({Machine(), Media(), "--ui=headless"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: ran\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(fs::read_symlink(run_.MachineDir() / "dosdevices/c:"), fs::path("../drive_c"));
    EXPECT_TRUE(fs::is_directory(run_.MachineDir() / "drive_c/windows/system"));
}

TEST_F(HostOptions, MachineFromEnvironment) {
    const RunResult result = run_.RunRaw({Media(), "--ui=headless"}, {"SETUP_MACHINE=" + run_.MachineDir().string()});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::is_directory(run_.DriveC() / "windows"));
}

TEST_F(HostOptions, MountedDriveIsReachable) {
    const fs::path extra = run_.Root() / "extra";
    WriteHostFile(extra / "data/file.txt", "x");
    run_.WriteScript(Lines({"check A 'E:\\DATA\\FILE.TXT'", "check B 'E:\\data'", "mkdir 'E:\\made'",
                            "message \"%A% %B%\" \"T\"", "exit"}));
    const RunResult result = run_.Run({"--drive=E:" + extra.string(), "--allow-write=" + extra.string()});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: file dir\n");
    EXPECT_TRUE(fs::is_directory(extra / "made"));
}

TEST_F(HostOptions, UnmountedDriveIsUnreachable) {
    run_.WriteScript(Lines({"mkdir 'E:\\made'", "check A 'E:\\made'", "message \"%A%\" \"T\"", "exit"}));
    const RunResult result = run_.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "T: nofile\n");
    EXPECT_FALSE(fs::exists(run_.MediaDir() / "made"));
    EXPECT_FALSE(fs::exists(run_.DriveC() / "made"));
}

TEST_F(HostOptions, ScriptArgumentsFollowHostOptions) {
    run_.WriteMediaFile("other.dat", Lines({"message \"other %LANG%\" \"T\"", "exit"}));
    const RunResult result = run_.Run({"other.dat", "/LANG:de"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: other de\n");
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace e2e
