// mkdir, delfile, deltree, rename and check on the machine's drives.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A machine made before the run, so that tests can place files on drive C:.
class FileCommands : public testing::Test {
protected:
    // InitMachine comes first because the tests write files under drive C: before the engine runs;
    // googletest builds a new fixture object for each test, so no test sees files placed by
    // another.
    void SetUp() override { run_.InitMachine(); }

    void RunClean(const std::vector<std::string>& lines) { ExpectCleanRun(run_, lines); }
    // Pass a relative host path with forward slashes: with std::filesystem, joining an absolute
    // path would drop the drive's directory and point at the real host path.
    fs::path C(const std::string& relative) const { return run_.DriveC() / relative; }
    // Takes away the three write bits and leaves the others as they were, so 0644 becomes 0444.
    static void MakeReadOnly(const fs::path& path) {
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    EngineRun run_;
};

TEST_F(FileCommands, MkdirCreatesEveryMissingDirectory) {
    RunClean({"mkdir 'C:\\App\\sub\\dir'"});
    EXPECT_TRUE(fs::is_directory(C("App/sub/dir")));
}

// DST is the base for the relative path, so 'sub\dir' with DST at C:\App ends up as App/sub/dir on
// the drive.
TEST_F(FileCommands, MkdirRelativeGoesBelowDst) {
    RunClean({"set DST 'C:\\App'", "mkdir 'sub\\dir'"});
    EXPECT_TRUE(fs::is_directory(C("App/sub/dir")));
}

// Parts that exist are matched whatever their case, and only the new last part keeps its spelling.
// The second check needs a host file system that tells cases apart, since elsewhere "Windows"
// would be found as "windows".
TEST_F(FileCommands, MkdirFindsExistingDirectoriesWithoutCase) {
    RunClean({"mkdir 'c:\\Windows\\System\\NewDir'"});
    EXPECT_TRUE(fs::is_directory(C("windows/system/NewDir")));
    EXPECT_FALSE(fs::exists(C("Windows")));
}

// A regular file stands where a directory is needed. The run stays clean, the file survives, and
// the rest of the path must not turn up at the drive's root either.
TEST_F(FileCommands, MkdirThroughAFileCreatesNothing) {
    run_.WriteDriveCFile("plain", "x");
    RunClean({"mkdir 'C:\\plain\\x\\y'"});
    EXPECT_TRUE(fs::is_regular_file(C("plain")));
    EXPECT_FALSE(fs::exists(C("x")));
}

// Passed on to the host as it stands, the path would climb out of the directory that holds drive
// C:, so the test looks for a stray "escape" in the machine directory and in the run's root.
TEST_F(FileCommands, MkdirAboveTheRootStaysOnTheDrive) {
    RunClean({"mkdir 'C:\\..\\..\\escape'"});
    EXPECT_FALSE(fs::exists(run_.MachineDir() / "escape"));
    EXPECT_FALSE(fs::exists(run_.Root() / "escape"));
}

TEST_F(FileCommands, DelfileRemovesOneFile) {
    run_.WriteDriveCFile("App/a.txt", "x");
    run_.WriteDriveCFile("App/b.txt", "x");
    RunClean({"delfile 'C:\\APP\\A.TXT'"});
    EXPECT_FALSE(fs::exists(C("App/a.txt")));
    EXPECT_TRUE(fs::exists(C("App/b.txt")));
}

// The same name lies on the media and below DST; only the copy below DST may go, which shows which
// base the command uses.
TEST_F(FileCommands, DelfileRelativeGoesBelowDst) {
    run_.WriteDriveCFile("App/a.txt", "x");
    run_.WriteMediaFile("a.txt", "x");
    RunClean({"set DST 'C:\\App'", "delfile 'a.txt'"});
    EXPECT_FALSE(fs::exists(C("App/a.txt")));
    EXPECT_TRUE(fs::exists(run_.MediaDir() / "a.txt"));
}

// Both patterns would match a.txt if they were expanded, so the surviving file shows that they are
// taken literally.
TEST_F(FileCommands, DelfileTakesNoWildcards) {
    run_.WriteDriveCFile("App/a.txt", "x");
    RunClean({"delfile 'C:\\App\\*.txt'", "delfile 'C:\\App\\?.txt'"});
    EXPECT_TRUE(fs::exists(C("App/a.txt")));
}

// The clean run is the whole check here: once the file alone is missing, once its directory too.
TEST_F(FileCommands, DelfileOfMissingFileIsSilent) {
    RunClean({"delfile 'C:\\none.txt'", "delfile 'C:\\nodir\\none.txt'"});
}

TEST_F(FileCommands, DelfileLeavesReadOnlyFile) {
    run_.WriteDriveCFile("locked.txt", "x");
    // On POSIX, deleting a file needs write permission on its directory, not on the file. The host
    // would let this one go, so keeping it depends on the engine looking at the write bits.
    MakeReadOnly(C("locked.txt"));
    RunClean({"delfile 'C:\\locked.txt'"});
    EXPECT_TRUE(fs::exists(C("locked.txt")));
}

TEST_F(FileCommands, DelfileOfLinkKeepsItsTarget) {
    WriteHostFile(run_.Root() / "outside/keep.txt", "precious");
    fs::create_symlink(run_.Root() / "outside/keep.txt", C("link.txt"));
    RunClean({"delfile 'C:\\link.txt'"});
    // symlink_status looks at the link itself. A plain exists on the path follows the link and
    // would also say false for a link left dangling after its target was deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(C("link.txt"))));
    EXPECT_EQ(ReadHostFile(run_.Root() / "outside/keep.txt"), "precious");
}

// Unlike delfile, deltree is not stopped by read-only files. They are placed at two depths, beside
// dot files and a dot directory, so that a walk that skips any of these leaves Tree behind and
// fails.
TEST_F(FileCommands, DeltreeRemovesReadOnlyAndHiddenFiles) {
    run_.WriteDriveCFile("Tree/plain.txt", "x");
    run_.WriteDriveCFile("Tree/.hidden", "x");
    run_.WriteDriveCFile("Tree/locked.txt", "x");
    run_.WriteDriveCFile("Tree/sub/deeper/file", "x");
    run_.WriteDriveCFile("Tree/.hiddendir/file", "x");
    run_.WriteDriveCFile("Tree/sub/locked", "x");
    MakeReadOnly(C("Tree/locked.txt"));
    MakeReadOnly(C("Tree/sub/locked"));
    run_.WriteDriveCFile("Other/keep.txt", "x");
    RunClean({"deltree 'C:\\tree'"});
    EXPECT_FALSE(fs::exists(C("Tree")));
    EXPECT_TRUE(fs::exists(C("Other/keep.txt")));
}

TEST_F(FileCommands, DeltreeRelativeGoesBelowDst) {
    run_.WriteDriveCFile("App/old/f", "x");
    run_.WriteMediaFile("old/f", "x");
    RunClean({"set DST 'C:\\App'", "deltree 'old'"});
    EXPECT_FALSE(fs::exists(C("App/old")));
    EXPECT_TRUE(fs::exists(C("App")));
    EXPECT_TRUE(fs::exists(run_.MediaDir() / "old/f"));
}

// One link leads to a directory and one to a file, both outside the drive. The walk has to remove
// the links as entries; descending into dirlink would delete keep.txt on the host.
TEST_F(FileCommands, DeltreeRemovesLinksButNotWhatTheyPointTo) {
    WriteHostFile(run_.Root() / "outside/dir/keep.txt", "precious");
    WriteHostFile(run_.Root() / "outside/file.txt", "precious too");
    run_.WriteDriveCFile("Tree/f", "x");
    fs::create_directory_symlink(run_.Root() / "outside/dir", C("Tree/dirlink"));
    fs::create_symlink(run_.Root() / "outside/file.txt", C("Tree/filelink"));
    RunClean({"deltree 'C:\\Tree'"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(C("Tree"))));
    EXPECT_EQ(ReadHostFile(run_.Root() / "outside/dir/keep.txt"), "precious");
    EXPECT_EQ(ReadHostFile(run_.Root() / "outside/file.txt"), "precious too");
}

TEST_F(FileCommands, DeltreeOfMissingDirectoryIsSilent) {
    RunClean({"deltree 'C:\\none'"});
    // The Windows directory still being there shows that a path that isn't found does not fall
    // back to something higher up, such as the drive's root.
    EXPECT_TRUE(fs::is_directory(C("windows")));
}

TEST_F(FileCommands, RenameAbsolute) {
    run_.WriteDriveCFile("old.txt", "content");
    RunClean({"rename 'C:\\OLD.TXT' 'C:\\new.txt'"});
    EXPECT_FALSE(fs::exists(C("old.txt")));
    EXPECT_EQ(ReadHostFile(C("new.txt")), "content");
}

TEST_F(FileCommands, RenameRelativeUsesCurrentDirectoryNotDst) {
    run_.WriteMediaFile("a.txt", "media");
    run_.WriteDriveCFile("App/a.txt", "drive c");
    // Here 'a.txt' resolves to the media, although DST names C:\App, where a file of that name
    // waits as a decoy. The rename changes the media, hence the extra argument that allows writes
    // there.
    ExpectCleanRun(run_, {"set DST 'C:\\App'", "rename 'a.txt' 'b.txt'"}, {run_.AllowMediaWrites()});
    EXPECT_EQ(ReadHostFile(run_.MediaDir() / "b.txt"), "media");
    EXPECT_FALSE(fs::exists(run_.MediaDir() / "a.txt"));
    EXPECT_TRUE(fs::exists(C("App/a.txt")));
    EXPECT_FALSE(fs::exists(C("App/b.txt")));
}

TEST_F(FileCommands, RenameMovesAcrossDirectories) {
    run_.WriteDriveCFile("from/f.txt", "content");
    // Only the directory matters: it has to exist before the rename, and this file brings it into
    // being.
    run_.WriteDriveCFile("to/placeholder", "");
    RunClean({"rename 'C:\\from\\f.txt' 'C:\\to\\g.txt'"});
    EXPECT_EQ(ReadHostFile(C("to/g.txt")), "content");
}

// A POSIX rename replaces an existing target without a word, so keeping both files takes a check
// before the host call.
TEST_F(FileCommands, RenameDoesNotReplaceExistingTarget) {
    run_.WriteDriveCFile("old.txt", "old");
    run_.WriteDriveCFile("new.txt", "new");
    RunClean({"rename 'C:\\old.txt' 'C:\\new.txt'"});
    EXPECT_EQ(ReadHostFile(C("old.txt")), "old");
    EXPECT_EQ(ReadHostFile(C("new.txt")), "new");
}

TEST_F(FileCommands, RenameOfMissingFileIsSilent) {
    RunClean({"rename 'C:\\none.txt' 'C:\\other.txt'"});
    EXPECT_FALSE(fs::exists(C("other.txt")));
}

// The answer depends on how far the path leads: none.ini in an existing directory gives nofile,
// 'C:\none\x' below a missing one gives nodir, and a path through the file win.ini gives badpath.
// The drive root and a trailing backslash still give dir, a dot file counts as a file, and a
// relative path is looked up on the media.
TEST_F(FileCommands, CheckDescribesPaths) {
    run_.WriteDriveCFile("windows/win.ini", "[windows]\n");
    run_.WriteDriveCFile("windows/.hidden", "x");
    run_.WriteMediaFile("onmedia.txt", "x");
    run_.WriteScript(
        Lines({"check V1 'C:\\Windows'", "check V2 'C:\\Windows\\win.ini'", "check V3 'C:\\Windows\\none.ini'",
               "check V4 'C:\\none\\x'", "check V5 'C:\\Windows\\win.ini\\x'", "check V6 'C:\\'",
               "check V7 'onmedia.txt'", "check V8 'C:\\WINDOWS\\.hidden'", "check V9 'C:\\WINDOWS\\SYSTEM\\'",
               "message \"%V1% %V2% %V3% %V4% %V5% %V6% %V7% %V8% %V9%\" \"V\"", "exit"}));
    const RunResult result = run_.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "V: dir file nofile nodir badpath dir file file dir\n");
    EXPECT_EQ(result.exitCode, 0);
}

// Each row holds a name, a script, the exit code and the expected error output. These scripts fail
// on their first line, so the exit below it is not reached and the code is 1.
class FileCommandErrors : public testing::TestWithParam<ScriptCase> {};

TEST_P(FileCommandErrors, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Paths have to be quoted strings: a number or a bare word such as C:\App is a syntax error, as is
// a missing argument. A second path after a complete mkdir is reported as extra characters
// instead, because the command itself had already been parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileCommandErrors,
    testing::Values(ScriptCase{"MkdirNumber", Lines({"mkdir 5", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"MkdirWord", Lines({"mkdir C:\\App", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"MkdirTwoPaths", Lines({"mkdir 'C:\\a' 'C:\\b'", "exit"}), 1,
                               FatalLine(1, "Extra characters on line")},
                    ScriptCase{"DelfileMissingPath", Lines({"delfile", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"DeltreeWord", Lines({"deltree tree", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"RenameOneArgument", Lines({"rename 'C:\\a'", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"CheckNumberVariable", Lines({"check 5 'C:\\'", "exit"}), 1,
                               FatalLine(1, "Syntax error")},
                    ScriptCase{"CheckWordPath", Lines({"check V C:", "exit"}), 1, FatalLine(1, "Syntax error")}),
    ScriptCaseName());

}  // namespace
}  // namespace e2e
