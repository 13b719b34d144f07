// setup-machine pending and restart on a machine whose WININIT.INI waits for a restart.
#include "platform/confine/Landlock.h"
#include "tests/tools/setup-machine/ToolRun.h"

#include <gtest/gtest.h>

namespace setup_machine_test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;
using e2e::RunResult;
using e2e::WriteHostFile;

// Puts rename lines into a machine's WININIT.INI by hand and checks what pending prints about them
// and what restart does with them. SetUp makes the machine, C() gives the host path of a file on
// its drive C, and Machine() gives the quoted directory as error messages show it. pending only
// lists; restart works through the lines in order, carries on after one that fails, and finally
// moves the INI to WININIT.BAK. The later tests check targets that lead out of the machine's
// directory, through a symbolic link or a mounted drive.
class RestartVerbs : public ToolTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // machine.
    void SetUp() override { ASSERT_EQ(Tool({"init"}).exitCode, 0); }
    fs::path C(const std::string& relative) const { return run_.DriveC() / relative; }
    std::string Machine() const { return "\"" + run_.MachineDir().string() + "\""; }
};

TEST_F(RestartVerbs, HelpAndUsage) {
    RunResult result = RunTool(run_.Root(), {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.stdOut.find("usage: setup-machine DIR init"), std::string::npos);
    EXPECT_NE(result.stdOut.find("setup-machine DIR pending\n"), std::string::npos);
    EXPECT_NE(result.stdOut.find("setup-machine DIR restart\n"), std::string::npos);
    EXPECT_NE(result.stdOut.find("delete SOURCE"), std::string::npos);
    for (const std::string verb : {"pending", "restart"}) {
        result = Tool({verb, "extra"});
        EXPECT_EQ(result.exitCode, 2) << verb;
        EXPECT_NE(result.stdErr.find("usage:"), std::string::npos) << verb;
    }
}

TEST_F(RestartVerbs, PendingListsTheRenameLinesInOrder) {
    // No WININIT.INI has been written yet: that counts as nothing pending, not as an error.
    RunResult result = Tool({"pending"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdOut, "");

    // Only the three entries under [Rename] may be listed. The NUL line under [386Enh], the
    // comment and the blank line must all be passed over, and NUL as the target stands for a
    // deletion. The host name is in lower case, so the tool has to find the file regardless of
    // case.
    WriteHostFile(C("windows/wininit.ini"),
                  "[386Enh]\r\nNUL=C:\\NOT.TMP\r\n[Rename]\r\n; kept for the next start\r\nNUL=C:\\A.TMP\r\n"
                  "C:\\WINDOWS\\SYSTEM\\FOO.DLL=C:\\WINDOWS\\SYSTEM\\FOO.TMP\r\n\r\nNUL=C:\\B.TMP\r\n");
    result = Tool({"pending"});
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdOut,
              "delete C:\\A.TMP\n"
              "C:\\WINDOWS\\SYSTEM\\FOO.DLL <- C:\\WINDOWS\\SYSTEM\\FOO.TMP\n"
              "delete C:\\B.TMP\n");
    EXPECT_EQ(result.stdErr, "");
}

TEST_F(RestartVerbs, PendingShowsControlBytesEscaped) {
    // A hex escape in a C++ literal swallows every hex digit that follows it, so each one here is
    // followed by a character that is not a hex digit. Keep that when changing the names.
    WriteHostFile(C("windows/wininit.ini"),
                  "[Rename]\r\nC:\\A\x1b]0;owned\x07.DLL=C:\\B\x1b[2J.TMP\r\nNUL=C:\\C\x7f\x01.TMP\r\n");
    const RunResult result = Tool({"pending"});
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    // The doubled backslashes make the expected output the visible text \x1b instead of the byte
    // itself, which a terminal would act on. 0x7f is escaped like the bytes below 0x20.
    EXPECT_EQ(result.stdOut,
              "C:\\A\\x1b]0;owned\\x07.DLL <- C:\\B\\x1b[2J.TMP\n"
              "delete C:\\C\\x7f\\x01.TMP\n");
}

TEST_F(RestartVerbs, PendingOfAnUnreadableWininitFails) {
    // A directory under the file's name makes reading fail for any user, including root, whom
    // permission bits would not stop.
    fs::create_directory(C("windows/WININIT.INI"));
    const RunResult result = Tool({"pending"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr,
              "setup-machine: cannot read \"C:\\WINDOWS\\WININIT.INI\" of " + Machine() + " (error 5)\n");
}

TEST_F(RestartVerbs, RestartCarriesOutTheLinesAndReportsTheFailedOne) {
    // The files decide the wording expected below: FOO.DLL exists, so its line reports a
    // replacement; APP.DLL does not, so its line reports a rename; the source of the MISSING line
    // is never written.
    WriteHostFile(C("windows/system/foo.dll"), "old");
    WriteHostFile(C("windows/system/foo.tmp"), "new");
    WriteHostFile(C("app.tmp"), "app");
    WriteHostFile(C("old.tmp"), "old");
    const std::string wininit =
        "[Rename]\r\nC:\\WINDOWS\\SYSTEM\\FOO.DLL=C:\\WINDOWS\\SYSTEM\\FOO.TMP\r\nC:\\MISSING.DLL=C:\\MISSING.TMP\r\n"
        "C:\\APP.DLL=C:\\APP.TMP\r\nNUL=C:\\OLD.TMP\r\n";
    WriteHostFile(C("windows/WININIT.INI"), wininit);

    RunResult result = Tool({"restart"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdOut,
              "replaced C:\\WINDOWS\\SYSTEM\\FOO.DLL <- C:\\WINDOWS\\SYSTEM\\FOO.TMP\n"
              "renamed C:\\APP.DLL <- C:\\APP.TMP\n"
              "deleted C:\\OLD.TMP\n"
              "renamed C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI\n");
    // Error 2 is the Windows code for a file not found. The count of 5 is the four rename lines
    // plus the final move of WININIT.INI to WININIT.BAK.
    EXPECT_EQ(result.stdErr,
              "setup-machine: cannot move \"C:\\MISSING.TMP\" to \"C:\\MISSING.DLL\" (error 2)\n"
              "setup-machine: the restart of " +
                  Machine() + ": 1 of 5 actions failed\n");
    EXPECT_EQ(ReadHostFile(C("windows/system/foo.dll")), "new");
    EXPECT_FALSE(fs::exists(C("windows/system/foo.tmp")));
    // A target that did not exist takes its name as the INI spells it, in upper case, while the
    // replaced foo.dll above keeps its lower-case host name.
    EXPECT_EQ(ReadHostFile(C("APP.DLL")), "app");
    EXPECT_FALSE(fs::exists(C("old.tmp")));
    // The INI is moved away although one line failed, so the failed line is not tried again at the
    // next restart.
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.BAK")), wininit);

    // Nothing waits any more: the next restart has nothing to do and succeeds.
    EXPECT_EQ(Tool({"pending"}).stdOut, "");
    result = Tool({"restart"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdOut, "");
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.BAK")), wininit);
}

TEST_F(RestartVerbs, RestartReplacesAnOlderBackupAndSucceeds) {
    // With a backup already there, the last action must report a replacement instead of a rename,
    // and the old text must be gone.
    WriteHostFile(C("windows/WININIT.BAK"), "older");
    WriteHostFile(C("new.tmp"), "new");
    WriteHostFile(C("windows/WININIT.INI"), "[Rename]\r\nC:\\NEW.DLL=C:\\NEW.TMP\r\n");

    const RunResult result = Tool({"restart"});
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdOut,
              "renamed C:\\NEW.DLL <- C:\\NEW.TMP\n"
              "replaced C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI\n");
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.BAK")), "[Rename]\r\nC:\\NEW.DLL=C:\\NEW.TMP\r\n");
}

TEST_F(RestartVerbs, RestartNeverWritesOutsideTheDrives) {
    const fs::path outside = run_.Root() / "outside";
    WriteHostFile(outside / "victim.dll", "outside");
    // On drive C, C:\OUT now leads to a directory beside the machine, so the rename target below
    // resolves to outside/victim.dll.
    fs::create_symlink(outside, C("out"));
    WriteHostFile(C("evil.tmp"), "evil");
    WriteHostFile(C("windows/WININIT.INI"), "[Rename]\r\nC:\\OUT\\VICTIM.DLL=C:\\EVIL.TMP\r\n");

    const RunResult result = Tool({"restart"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stdErr.find("cannot move \"C:\\EVIL.TMP\" to \"C:\\OUT\\VICTIM.DLL\" (error 5)"),
              std::string::npos);
    EXPECT_EQ(ReadHostFile(outside / "victim.dll"), "outside");
    // A refused move must leave its source in place as well, or the content would be lost.
    EXPECT_EQ(ReadHostFile(C("evil.tmp")), "evil");
}

// A drive of the machine that lies outside it (the media) is within the restart's own check;
// the confinement of the verb keeps it from writing there (error 5, one line naming the
// file); --no-confine and --allow-write let it.
TEST_F(RestartVerbs, RestartWritesNoDriveOutsideTheMachine) {
    if (platform::confine::LandlockAbi() == 0) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
    const fs::path media = run_.Root() / "media";
    WriteHostFile(media / "setup.inf", "media");
    ASSERT_EQ(Tool({"mount", "D:", media.string()}).exitCode, 0);
    WriteHostFile(C("evil.tmp"), "evil");
    WriteHostFile(C("windows/WININIT.INI"), "[Rename]\r\nD:\\SETUP.INF=C:\\EVIL.TMP\r\n");
    const RunResult refused = Tool({"restart"});
    EXPECT_EQ(refused.exitCode, 1);
    // Three lines are expected in this order: the confinement names the host file, the move names
    // the DOS paths, and the summary counts 2 actions, the one rename line and the backup of the
    // INI.
    EXPECT_EQ(refused.stdErr, "setup-machine: access denied by the confinement: " + (media / "setup.inf").string() +
                                  "\nsetup-machine: cannot move \"C:\\EVIL.TMP\" to \"D:\\SETUP.INF\" (error 5)\n"
                                  "setup-machine: the restart of " +
                                  Machine() + ": 1 of 2 actions failed\n");
    EXPECT_EQ(ReadHostFile(media / "setup.inf"), "media");
    EXPECT_EQ(ReadHostFile(C("evil.tmp")), "evil");

    // Each way of granting the write lets the restart carry the line out.
    for (const std::string& grant : {std::string("--no-confine"), "--allow-write=" + media.string()}) {
        SCOPED_TRACE(grant);
        // All three files are written anew in each round: a restart moves the INI away, a
        // successful one uses up evil.tmp, and setup.inf must hold the old text again for the last
        // check to prove anything.
        WriteHostFile(media / "setup.inf", "media");
        WriteHostFile(C("evil.tmp"), "evil");
        WriteHostFile(C("windows/WININIT.INI"), "[Rename]\r\nD:\\SETUP.INF=C:\\EVIL.TMP\r\n");
        const RunResult result = Tool({"restart", grant});
        EXPECT_EQ(result.exitCode, 0) << result.stdErr;
        EXPECT_EQ(ReadHostFile(media / "setup.inf"), "evil");
    }
}

}  // namespace
}  // namespace setup_machine_test
