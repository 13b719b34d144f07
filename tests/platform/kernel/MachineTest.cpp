// The machine directory: layout, drive links, mounts and their errors.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/Machine.h"

#include <unistd.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using MachineTest = MachineFixture;

// Checks what opening a machine leaves on the host disk and what the open machine then reports.
// The tests start from the machine the fixture has opened under temporary_. Those that need a
// different one change options_ first and then call Reopen(), which turns the options into
// directories and drive links or throws. Expectations read the host directory directly or ask
// Machine::Current().
TEST_F(MachineTest, CreatesTheLayoutOfAWin95Machine) {
    fs::path machine = temporary_ / "machine";
    EXPECT_TRUE(fs::is_symlink(machine / "dosdevices" / "c:"));
    EXPECT_EQ(fs::read_symlink(machine / "dosdevices" / "c:"), fs::path("../drive_c"));
    EXPECT_TRUE(fs::is_directory(C("windows")));
    EXPECT_TRUE(fs::is_directory(C("windows/system")));
    EXPECT_FALSE(fs::exists(C("windows/system32")));
    EXPECT_TRUE(fs::is_directory(C("windows/temp")));
    EXPECT_EQ(Machine::Current().Windows(), WindowsFlavor::Win95);
    EXPECT_EQ(Machine::Current().Directory(), machine);
}

TEST_F(MachineTest, Nt4HasSystem32) {
    // Neither nt nor deeper exists yet, so opening has to create the parents as well.
    options_.directory = temporary_ / "nt" / "deeper";
    options_.windows = WindowsFlavor::NT4;
    Reopen();
    EXPECT_TRUE(fs::is_directory(temporary_ / "nt/deeper/drive_c/windows/system32"));
    EXPECT_FALSE(fs::exists(temporary_ / "nt/deeper/drive_c/windows/system"));
}

TEST_F(MachineTest, MountsAreAbsoluteLinksReplacedOnReopen) {
    fs::path link = temporary_ / "machine" / "dosdevices" / "d:";
    EXPECT_EQ(fs::read_symlink(link), D());
    fs::create_directory(temporary_ / "other");
    options_.mounts['D'] = temporary_ / "other";
    options_.mounts['A'] = temporary_ / "media";
    Reopen();
    EXPECT_EQ(fs::read_symlink(link), temporary_ / "other");
    // D() is the media directory, so a: now leads where d: did before. The link names are lower
    // case although the mount keys are capitals.
    EXPECT_EQ(fs::read_symlink(temporary_ / "machine" / "dosdevices" / "a:"), D());
    auto root = Machine::Current().DriveRoot('d');
    ASSERT_TRUE(root);
    EXPECT_EQ(*root, temporary_ / "other");
}

TEST_F(MachineTest, KeepsAnExistingWindowsDirectoryOfAnyCase) {
    fs::path machine = temporary_ / "hand";
    fs::create_directories(machine / "drive_c" / "WINDOWS" / "SYSTEM");
    options_.directory = machine;
    Reopen();
    // On a case-sensitive host a second, lower-case tree could appear beside the one made by hand.
    // Its absence shows that WINDOWS and SYSTEM were taken as they are.
    EXPECT_FALSE(fs::exists(machine / "drive_c" / "windows"));
    EXPECT_FALSE(fs::exists(machine / "drive_c" / "WINDOWS" / "system"));
}

TEST_F(MachineTest, MountOfAMissingDirectoryThrowsNamingIt) {
    options_.mounts['E'] = temporary_ / "absent";
    try {
        Reopen();
        FAIL() << "no MachineError";
    } catch (const MachineError& error) {
        EXPECT_NE(std::string(error.what()).find((temporary_ / "absent").string()), std::string::npos) << error.what();
    }
}

TEST_F(MachineTest, DirectoryThatCannotBeCreatedThrows) {
    WriteHostFile(temporary_ / "file", "x");
    // A regular file stands where a parent directory is needed, so creation fails whatever the
    // user's permissions are.
    options_.directory = temporary_ / "file" / "machine";
    EXPECT_THROW(Reopen(), MachineError);
}

TEST_F(MachineTest, MissingDriveAndDriveWithoutDisk) {
    EXPECT_EQ(Machine::Current().DriveRoot('Q').Error(), ERROR_PATH_NOT_FOUND);
    fs::create_directory(temporary_ / "floppy");
    options_.mounts['A'] = temporary_ / "floppy";
    Reopen();
    ASSERT_TRUE(Machine::Current().DriveRoot('A'));
    // The directory goes away after opening, so drive A is still known but has nothing behind it.
    // That gives a different error from Q, which was never mounted.
    fs::remove(temporary_ / "floppy");
    EXPECT_EQ(Machine::Current().DriveRoot('A').Error(), ERROR_NOT_READY);
}

TEST_F(MachineTest, OpenMakesTheMachineCurrent) {
    EXPECT_TRUE(Machine::HasCurrent());
    EXPECT_EQ(&Machine::Current(), &Reopen());
    EXPECT_EQ(Machine::Current().ModuleFileName(), "D:\\SETUP.EXE");
}

}  // namespace
}  // namespace platform::kernel::test
