// The host options: the machine, the media, the drives and wrong options (exit code 2).
#include "tests/support/ProgramPaths.h"
#include "tests/support/ScriptCase.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A wrong option ends the program before any script line with one line on stderr.
void ExpectOptionError(const RunResult& result, const std::string& mentioned) {
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 2);
    // This has to be an ASSERT: back() below is undefined on an empty string. It leaves only this
    // helper, so the calling test goes on.
    ASSERT_FALSE(result.stdErr.empty());
    // One newline in all, and that one at the end, together mean a single complete line.
    EXPECT_EQ(std::count(result.stdErr.begin(), result.stdErr.end(), '\n'), 1) << result.stdErr;
    EXPECT_EQ(result.stdErr.back(), '\n');
    EXPECT_NE(result.stdErr.find(mentioned), std::string::npos) << result.stdErr;
    // The fixture's script would print this text, so its absence shows that the script did not
    // start.
    EXPECT_EQ(result.stdErr.find("T: ran"), std::string::npos);
}

// The script in SetUp only reports that it ran. No machine is made beforehand, so creating or
// refusing one is left to the engine, and the tests put together the options themselves through
// RunRaw.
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
    // The wrong option must not be "repaired" by creating the directory it names.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(HostOptions, UnknownWindowsVersion) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=headless", "--windows=98"}), "98");
}

// The window toolkit aborts when its display cannot be reached, so such a display is
// found out first: --ui=gui says so, --ui=auto runs unattended.
const std::vector<std::string> kUnreachableDisplay = {"DISPLAY=:97", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

// The expected text is not among the options given here, so it must come from the message, which
// points to the headless mode as the way out.
TEST_F(HostOptions, UnreachableDisplayWithWindowRequested) {
    ExpectOptionError(run_.RunRaw({Machine(), Media(), "--ui=gui"}, kUnreachableDisplay), "--ui=headless");
}

// No --ui option is given, so this covers the default: it has to fall back to the unattended run
// instead of ending with code 2.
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
    // A regular file as the parent makes creating the directory fail for root too, which missing
    // permissions would not.
    WriteHostFile(run_.Root() / "plainfile", "x");
    const std::string machine = (run_.Root() / "plainfile" / "machine").string();
    ExpectOptionError(run_.RunRaw({"--machine=" + machine, Media(), "--ui=headless"}), machine);
}

// A directory of other things (a home, a source tree) is never filled with a Windows tree.
TEST_F(HostOptions, DirectoryThatIsNoMachineIsRefused) {
    const fs::path home = run_.Root() / "home";
    WriteHostFile(home / "notes.txt", "mine");
    // The snapshot is compared after the run, so a file added, changed or removed before the
    // refusal would show.
    const test_support::Tree before = test_support::SnapshotTree(home);
    ExpectOptionError(run_.RunRaw({"--machine=" + home.string(), Media(), "--ui=headless"}),
                      "\"" + home.string() + "\" is no machine directory");
    EXPECT_EQ(test_support::SnapshotTree(home), before);
}

// Without a script there is nothing to run: the engine's own message, one line that names where
// the script was looked for when no media were named, and no machine made for it (a
// missing one, or an empty one left empty).
TEST_F(HostOptions, NoScriptLeavesNoMachineBehind) {
    const fs::path empty = run_.Root() / "empty";
    fs::create_directories(empty);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--ui=headless"}, {"--machine=" + empty.string(), "--ui=headless"}}) {
        // RunProgram is called directly to choose the working directory, which serves as D: when
        // no media are named. Output goes to the root instead, because the directory under test
        // has to stay empty.
        const RunResult result = RunProgram(test_support::EnginePath(), arguments,
                                            {.outputDirectory = run_.Root(), .workingDirectory = empty});
        ExpectEndedNormally(result);
        // A missing script is the engine's own fatal error and gives 1; code 2 is kept for wrong
        // options.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stdErr, "Fatal Error: Unable to load script: D:\\setup.dat\nsetup-engine: no script at \"" +
                                     (empty / "setup.dat").string() +
                                     "\": D: is the current directory unless --media=DIR names the media (see "
                                     "--help)\n");
    }
    // Checked once after both rounds: neither the run without a machine option nor the one naming
    // this directory may leave anything in it.
    EXPECT_TRUE(fs::is_empty(empty));
    // Named media are where the user said; a machine that was there before stays.
    ASSERT_EQ(run_.RunRaw({Machine(), Media(), "--ui=headless"}).exitCode, 0);
    const RunResult result = run_.RunRaw({Machine(), Media(), "--ui=headless", "MISSING.DAT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, "Fatal Error: Unable to load script: MISSING.DAT\n");
    EXPECT_TRUE(fs::is_directory(run_.MachineDir() / "drive_c"));
}

// Media the user may not reach are named with the system's reason, not taken for something
// that is neither a directory nor an image. Root may read everything: the engine runs as
// nobody.
TEST_F(HostOptions, UnreachableMediaNameTheCause) {
    // Only root can switch to another user, and setpriv does the switching; without either the
    // test would prove nothing.
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    const std::string engine = test_support::EnginePath();
    // Each directory above the engine needs the search bit for others, or nobody could not start
    // it. For /build/bin/engine the loop looks at /build/bin and /build and stops at the root.
    for (fs::path up = fs::path(engine).parent_path(); up != up.root_path(); up = up.parent_path()) {
        struct stat status {};
        if (::stat(up.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            GTEST_SKIP() << "nobody cannot reach " << engine;
    }
    // The same number appears as text in the setpriv arguments below; the two must stay equal, or
    // the engine would not own its machine directory.
    constexpr uid_t kNobody = 65534;
    const fs::path root = run_.Root();
    // Others may pass through the root but not list it, which is enough to reach the known names
    // below it.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(root / "machine");
    ASSERT_EQ(::chown((root / "machine").c_str(), kNobody, kNobody), 0);
    fs::create_directories(root / "locked/media");
    fs::create_directories(root / "private");
    WriteHostFile(root / "secret.img", std::string(1474560, '\0'));
    // Each of the three blocks at a different step. The media below "locked" cannot even be looked
    // up, since their parent is closed; "private" can be seen but not entered; the image can be
    // found but not opened for reading. That is why the rows expect three different wordings, each
    // ending in the system's reason.
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::permissions(root / "private", fs::perms::owner_all);
    fs::permissions(root / "secret.img", fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::string option;
        std::string message;
    };
    for (const Case& row : std::vector<Case>{
             {"--media=" + (root / "locked/media").string(),
              "drive D: \"" + (root / "locked/media").string() + "\" cannot be reached: Permission denied\n"},
             {"--media=" + (root / "private").string(),
              "drive D: \"" + (root / "private").string() + "\" cannot be entered: Permission denied\n"},
             {"--drive=A:" + (root / "secret.img").string(),
              "drive A: \"" + (root / "secret.img").string() + "\" cannot be read: Permission denied\n"}}) {
        // The group is changed and the extra groups are cleared along with the user, so no
        // membership of root lends the engine access.
        const RunResult result = RunProgram("/usr/bin/setpriv",
                                            {"--reuid=65534", "--regid=65534", "--clear-groups", engine,
                                             "--machine=" + (root / "machine").string(), row.option, "--ui=headless"},
                                            {.outputDirectory = root});
        EXPECT_EQ(result.exitCode, 2) << row.option;
        EXPECT_EQ(result.stdErr, "setup-engine: " + row.message);
    }
}

TEST_F(HostOptions, NewMachineHasDriveCAndWindowsDirectories) {
    const RunResult result = run_.RunRaw({Machine(), Media(), "--ui=headless"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: ran\n");
    EXPECT_EQ(result.exitCode, 0);
    // The link is relative to dosdevices, so it still leads to drive_c after the whole machine
    // directory has been moved.
    EXPECT_EQ(fs::read_symlink(run_.MachineDir() / "dosdevices/c:"), fs::path("../drive_c"));
    EXPECT_TRUE(fs::is_directory(run_.MachineDir() / "drive_c/windows/system"));
}

// Without a --machine option the directory comes from SETUP_MACHINE, and the tree must appear in
// exactly that place.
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
    // Mounting makes the directory visible as E:, and the second option names it as a place that
    // may be written, which the mkdir needs.
    const RunResult result = run_.Run({"--drive=E:" + extra.string(), "--allow-write=" + extra.string()});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: file dir\n");
    EXPECT_TRUE(fs::is_directory(extra / "made"));
}

// The mkdir fails in silence and the script goes on to its exit. The check answers nofile, and the
// directory must not land on the media or on drive C: as a substitute.
TEST_F(HostOptions, UnmountedDriveIsUnreachable) {
    run_.WriteScript(Lines({"mkdir 'E:\\made'", "check A 'E:\\made'", "message \"%A%\" \"T\"", "exit"}));
    const RunResult result = run_.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "T: nofile\n");
    EXPECT_FALSE(fs::exists(run_.MediaDir() / "made"));
    EXPECT_FALSE(fs::exists(run_.DriveC() / "made"));
}

// The first word after the host options names the script and /LANG:de sets LANG for it. Had the
// fixture's script run instead, the output would be "T: ran".
TEST_F(HostOptions, ScriptArgumentsFollowHostOptions) {
    run_.WriteMediaFile("other.dat", Lines({"message \"other %LANG%\" \"T\"", "exit"}));
    const RunResult result = run_.Run({"other.dat", "/LANG:de"});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "T: other de\n");
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace e2e
