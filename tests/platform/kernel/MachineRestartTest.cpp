// The restart: WININIT.INI's lines carried out in order, WININIT.BAK, the drives' bounds.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/MachineRestart.h"

#include <sys/stat.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// Checks what a restart does with the [Rename] lines of WININIT.INI, by running RestartMachine()
// on prepared drives. WriteWininit() writes the file and keeps its text in wininit_, so that a
// test can compare it with WININIT.BAK afterwards. Describe() flattens the result's actions into
// strings, so one comparison covers their order, paths and errors. The tests then look at the host
// files, since a reported action alone does not prove the change.
class MachineRestartTest : public MachineFixture {
protected:
    void WriteWininit(const std::string& renameLines) {
        wininit_ = "[Rename]\r\n" + renameLines;
        WriteHostFile(C("windows/WININIT.INI"), wininit_);
    }
    // Operation, destination, source, replaced and error of every action in one line.
    static std::vector<std::string> Describe(const RestartResult& result) {
        std::vector<std::string> lines;
        for (const RestartAction& action : result.actions) {
            const char* operation = action.operation == RestartOperation::Move     ? "move"
                                    : action.operation == RestartOperation::Delete ? "delete"
                                                                                   : "read";
            // A deletion has no destination, so its line shows two spaces before the arrow. The
            // errors appear as Win32 numbers: 2 is a missing file, 3 a missing path and 5 a denied
            // access.
            lines.push_back(std::string(operation) + " " + action.destination + " <- " + action.source +
                            (action.replaced ? " replaced" : "") + " error " + std::to_string(action.error));
        }
        return lines;
    }
    // Looks at the entry itself without following a link, so a link counts as present even when
    // its target is gone.
    bool ExistsEntry(const fs::path& path) const { return fs::exists(fs::symlink_status(path)); }

    std::string wininit_;
};

TEST_F(MachineRestartTest, CarriesOutEveryKindOfLine) {
    fs::create_directories(C("windows/system"));
    WriteHostFile(C("windows/system/foo.dll"), "old foo");
    WriteHostFile(C("windows/system/foo.tmp"), "new foo");
    WriteHostFile(C("APPS.TMP"), "new apps");
    WriteHostFile(C("gone.tmp"), "deleted");
    // Covers a replacement, a new destination, a missing source, a deletion and the deletion of a
    // missing file, in that order.
    WriteWininit(
        "C:\\WINDOWS\\SYSTEM\\FOO.DLL=C:\\WINDOWS\\SYSTEM\\FOO.TMP\r\n"
        "C:\\APPS.DLL=C:\\APPS.TMP\r\n"
        "C:\\MISSING.DLL=C:\\MISSING.TMP\r\n"
        "NUL=C:\\GONE.TMP\r\n"
        "NUL=C:\\NEVER.TMP\r\n");

    RestartResult result = RestartMachine();

    // A line that fails with error 2 does not stop the ones after it, and the move of WININIT.INI
    // to WININIT.BAK comes last.
    EXPECT_EQ(Describe(result),
              (std::vector<std::string>{
                  "move C:\\WINDOWS\\SYSTEM\\FOO.DLL <- C:\\WINDOWS\\SYSTEM\\FOO.TMP replaced error 0",
                  "move C:\\APPS.DLL <- C:\\APPS.TMP error 0",
                  "move C:\\MISSING.DLL <- C:\\MISSING.TMP error 2",
                  "delete  <- C:\\GONE.TMP error 0",
                  "delete  <- C:\\NEVER.TMP error 2",
                  "move C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI error 0",
              }));
    // Two failed lines are enough to make the whole result unsuccessful, although the others were
    // carried out.
    EXPECT_FALSE(result.Succeeded());
    // The existing name is replaced as it is spelt on the disk, not doubled in another case.
    EXPECT_EQ(ReadHostFile(C("windows/system/foo.dll")), "new foo");
    EXPECT_FALSE(fs::exists(C("windows/system/FOO.DLL")));
    EXPECT_FALSE(fs::exists(C("windows/system/foo.tmp")));
    // A new destination gets the name as written.
    EXPECT_EQ(ReadHostFile(C("APPS.DLL")), "new apps");
    EXPECT_FALSE(fs::exists(C("APPS.TMP")));
    EXPECT_FALSE(fs::exists(C("MISSING.DLL")));
    EXPECT_FALSE(fs::exists(C("gone.tmp")));
    EXPECT_FALSE(fs::exists(C("windows/WININIT.INI")));
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.BAK")), wininit_);
}

TEST_F(MachineRestartTest, LinesRunInFileOrder) {
    WriteHostFile(C("a"), "a");
    WriteHostFile(C("b"), "b");
    WriteHostFile(C("c"), "c");
    WriteHostFile(C("x1"), "x1");
    WriteHostFile(C("x2"), "x2");
    // A chain only comes out right in order: a gets b's old content before b gets c.
    WriteWininit("C:\\A=C:\\B\r\nC:\\B=C:\\C\r\nC:\\X=C:\\X1\r\nC:\\X=C:\\X2\r\n");

    EXPECT_TRUE(RestartMachine().Succeeded());
    EXPECT_EQ(ReadHostFile(C("a")), "b");
    // b was moved away, so the second line creates the name as written.
    EXPECT_EQ(ReadHostFile(C("B")), "c");
    EXPECT_FALSE(fs::exists(C("c")));
    // Both lines name X as their destination, so the later one replaces what the earlier one put
    // there.
    EXPECT_EQ(ReadHostFile(C("X")), "x2");
}

TEST_F(MachineRestartTest, ReplacesAnOlderBackup) {
    WriteHostFile(C("windows/wininit.bak"), "older backup");
    // Leaves only the section header, so the backup is the single action to expect.
    WriteWininit("");

    RestartResult result = RestartMachine();

    EXPECT_EQ(Describe(result),
              (std::vector<std::string>{"move C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI replaced error 0"}));
    EXPECT_EQ(ReadHostFile(C("windows/wininit.bak")), wininit_);
    // The backup took over the existing lower-case name, so no second file in upper case may
    // appear beside it.
    EXPECT_FALSE(fs::exists(C("windows/WININIT.BAK")));
    EXPECT_FALSE(fs::exists(C("windows/WININIT.INI")));
}

TEST_F(MachineRestartTest, WithoutWininitThereIsNothingToDo) {
    RestartResult result = RestartMachine();
    EXPECT_TRUE(result.actions.empty());
    // An empty list of actions counts as success.
    EXPECT_TRUE(result.Succeeded());
    EXPECT_FALSE(fs::exists(C("windows/WININIT.BAK")));
}

TEST_F(MachineRestartTest, UnreadableWininitChangesNothing) {
    WriteHostFile(C("new.tmp"), "new");
    // A directory under the file's name cannot be read as a file, whatever rights the test runs
    // with.
    fs::create_directory(C("windows/WININIT.INI"));

    RestartResult result = RestartMachine();

    // The failed read is the only action: no line is run and no backup is made.
    EXPECT_EQ(Describe(result), (std::vector<std::string>{"read  <- C:\\WINDOWS\\WININIT.INI error 5"}));
    EXPECT_TRUE(fs::is_directory(C("windows/WININIT.INI")));
    EXPECT_FALSE(fs::exists(C("windows/WININIT.BAK")));
}

TEST_F(MachineRestartTest, NothingOutsideTheDrivesIsReachedThroughALink) {
    const fs::path outside = temporary_ / "outside";
    fs::create_directory(outside);
    WriteHostFile(outside / "victim.dll", "outside");
    WriteHostFile(outside / "secret", "secret");
    // These links point out of the drives: one to a directory, one to a file used as a
    // destination, and one to a file used as a source and for deletion.
    fs::create_symlink(outside, C("out"));
    fs::create_symlink(outside / "victim.dll", C("link.dll"));
    fs::create_symlink(outside / "secret", C("secret.lnk"));
    WriteHostFile(C("new.tmp"), "new");
    WriteWininit(
        "C:\\OUT\\VICTIM.DLL=C:\\NEW.TMP\r\n"
        "C:\\LINK.DLL=C:\\NEW.TMP\r\n"
        "C:\\GOT.DLL=C:\\OUT\\SECRET\r\n"
        "C:\\GOT.DLL=C:\\SECRET.LNK\r\n"
        "NUL=C:\\OUT\\VICTIM.DLL\r\n"
        "NUL=C:\\SECRET.LNK\r\n");

    RestartResult result = RestartMachine();

    // Anything that would write, read or delete beyond a link is refused with error 5. The last
    // NUL line succeeds because the link itself is an entry on the drive.
    EXPECT_EQ(Describe(result), (std::vector<std::string>{
                                    "move C:\\OUT\\VICTIM.DLL <- C:\\NEW.TMP error 5",
                                    "move C:\\LINK.DLL <- C:\\NEW.TMP error 5",
                                    "move C:\\GOT.DLL <- C:\\OUT\\SECRET error 5",
                                    "move C:\\GOT.DLL <- C:\\SECRET.LNK error 5",
                                    "delete  <- C:\\OUT\\VICTIM.DLL error 5",
                                    "delete  <- C:\\SECRET.LNK error 0",
                                    "move C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI error 0",
                                }));
    EXPECT_EQ(ReadHostFile(outside / "victim.dll"), "outside");
    EXPECT_EQ(ReadHostFile(outside / "secret"), "secret");
    EXPECT_TRUE(fs::is_symlink(C("link.dll")));
    EXPECT_FALSE(ExistsEntry(C("GOT.DLL")));
    // Both moves that used this file as their source were refused, so it has to be intact.
    EXPECT_EQ(ReadHostFile(C("new.tmp")), "new");
    // Deleting the link removes the link only.
    EXPECT_FALSE(ExistsEntry(C("secret.lnk")));
}

TEST_F(MachineRestartTest, ALinkInsideTheDrivesIsReplacedItselfNotItsTarget) {
    fs::create_directory(C("shared"));
    WriteHostFile(C("shared/foo.dll"), "shared");
    // The relative target stays inside drive C:, so unlike a link that leads out, this one may be
    // replaced.
    fs::create_symlink("shared/foo.dll", C("foo.dll"));
    WriteHostFile(C("foo.tmp"), "new");
    WriteWininit("C:\\FOO.DLL=C:\\FOO.TMP\r\n");

    EXPECT_TRUE(RestartMachine().Succeeded());
    EXPECT_FALSE(fs::is_symlink(C("foo.dll")));
    EXPECT_EQ(ReadHostFile(C("foo.dll")), "new");
    // Had the move written through the link, this file would hold the new content.
    EXPECT_EQ(ReadHostFile(C("shared/foo.dll")), "shared");
}

TEST_F(MachineRestartTest, NeitherUseNorReadOnlyHoldsALineBack) {
    WriteHostFile(C("busy.dll"), "old");
    WriteHostFile(C("ro.dll"), "old ro");
    // A read-only destination would stop an ordinary DeleteFile, but it does not stop the restart.
    fs::permissions(C("ro.dll"), fs::perms::owner_read);
    WriteHostFile(C("busy.tmp"), "new");
    WriteHostFile(C("ro.tmp"), "new ro");
    // This open handle would make DeleteFile or an open for writing fail with a sharing violation.
    // The restart replaces the name all the same.
    auto holder = File::Create("C:\\BUSY.DLL", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(holder);
    WriteWininit("C:\\BUSY.DLL=C:\\BUSY.TMP\r\nC:\\RO.DLL=C:\\RO.TMP\r\n");

    EXPECT_TRUE(RestartMachine().Succeeded());
    EXPECT_EQ(ReadHostFile(C("busy.dll")), "new");
    EXPECT_EQ(ReadHostFile(C("ro.dll")), "new ro");
    // Whoever held the old file still reads the old content.
    char buffer[8] = {};
    // The new file took over the name, while the handle still refers to the old file: 3 bytes,
    // "old".
    auto count = holder->Read(buffer, sizeof buffer);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(buffer, *count), "old");
}

TEST_F(MachineRestartTest, DirectoriesAreNeitherMovedNorReplaced) {
    fs::create_directory(C("dir"));
    fs::create_directory(C("target"));
    WriteHostFile(C("new.tmp"), "new");
    // Uses a directory as a source, as a destination and for deletion, and ends with a destination
    // whose directory is missing.
    WriteWininit("C:\\MOVED=C:\\DIR\r\nC:\\TARGET=C:\\NEW.TMP\r\nNUL=C:\\DIR\r\nC:\\NODIR\\X.DLL=C:\\NEW.TMP\r\n");

    RestartResult result = RestartMachine();

    // The three uses of a directory give error 5, and the missing directory gives 3. The backup is
    // still made after four failures.
    EXPECT_EQ(Describe(result), (std::vector<std::string>{
                                    "move C:\\MOVED <- C:\\DIR error 5",
                                    "move C:\\TARGET <- C:\\NEW.TMP error 5",
                                    "delete  <- C:\\DIR error 5",
                                    "move C:\\NODIR\\X.DLL <- C:\\NEW.TMP error 3",
                                    "move C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI error 0",
                                }));
    EXPECT_TRUE(fs::is_directory(C("dir")));
    EXPECT_TRUE(fs::is_directory(C("target")));
    // Two failed lines named this file as their source, and neither may have consumed it.
    EXPECT_EQ(ReadHostFile(C("new.tmp")), "new");
}

}  // namespace
}  // namespace platform::kernel::test
