// Attributes, deletion, directories, moves, current directories and short names.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using FileSystemTest = MachineFixture;

// Checks the kernel's path functions against a real host directory tree. A test sets up files on
// the host through C() and D(), calls a function with a DOS path, then checks the error code it
// gives and often what is left on the host. Many calls spell a name in another case than the disk
// does, so the case-insensitive lookup is tested along the way. Functions that yield a value
// return a result to be dereferenced on success and asked for Error() on failure, while the others
// return the error code itself. Mounts and current directories belong to the machine, which the
// fixture opens afresh before a test.
TEST_F(FileSystemTest, Attributes) {
    WriteHostFile(C("plain.txt"), "p");
    WriteHostFile(C(".hidden"), "h");
    WriteHostFile(C("ro.txt"), "r");
    fs::permissions(C("ro.txt"), fs::perms::owner_read);
    EXPECT_EQ(*GetFileAttributes("C:\\plain.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // Hidden is derived from the leading dot of the host name.
    EXPECT_EQ(*GetFileAttributes("C:\\.HIDDEN"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(*GetFileAttributes("C:\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(*GetFileAttributes("C:\\windows"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(*GetFileAttributes("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
    // The two errors tell how far the lookup got: the last name is missing here, while in the next
    // check the directory before it is missing.
    EXPECT_EQ(GetFileAttributes("C:\\none").Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes("C:\\none\\x").Error(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, SetFileAttributesMapsReadOnlyToWritePermission) {
    WriteHostFile(C("f.txt"), "f");
    // Starts with group write set, so that the way back from read-only shows which write bits
    // return.
    fs::permissions(C("f.txt"), fs::perms(0664));
    ASSERT_EQ(SetFileAttributes("C:\\F.TXT", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), ERROR_SUCCESS);
    // Read-only takes away all three write bits: 0664 without 0222 is 0444.
    EXPECT_EQ(fs::status(C("f.txt")).permissions(), fs::perms(0444));
    // The hidden flag was accepted above but left no trace, since the host name has no leading
    // dot.
    EXPECT_EQ(*GetFileAttributes("C:\\f.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(SetFileAttributes("C:\\f.txt", FILE_ATTRIBUTE_NORMAL), ERROR_SUCCESS);
    // Clearing read-only gives back the owner's write bit alone: 0444 plus 0200 is 0644, so the
    // group's bit from 0664 is not restored.
    EXPECT_EQ(fs::status(C("f.txt")).permissions(), fs::perms(0644));
    EXPECT_EQ(SetFileAttributes("C:\\none", 0), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, DeleteFileErrors) {
    WriteHostFile(C("ro.txt"), "r");
    fs::permissions(C("ro.txt"), fs::perms::owner_read);
    // On the host, removing a file depends on the rights of its directory and not on those of the
    // file, so the refusal has to come from a look at the read-only state.
    EXPECT_EQ(DeleteFile("C:\\ro.txt"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(C("ro.txt")));
    EXPECT_EQ(DeleteFile("C:\\windows"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteFile("C:\\none.txt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteFile("C:\\nodir\\none.txt"), ERROR_PATH_NOT_FOUND);
    // Attributes of 0 clear read-only just as FILE_ATTRIBUTE_NORMAL does, and only then does the
    // deletion go through.
    ASSERT_EQ(SetFileAttributes("C:\\ro.txt", 0), ERROR_SUCCESS);
    EXPECT_EQ(DeleteFile("C:\\RO.TXT"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(C("ro.txt")));
}

TEST_F(FileSystemTest, DeleteFileInUseIsASharingViolation) {
    WriteHostFile(C("busy.txt"), "b");
    auto file = File::Create("C:\\busy.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(file);
    // A handle of the same process counts as use, even one that only reads.
    EXPECT_EQ(DeleteFile("C:\\busy.txt"), ERROR_SHARING_VIOLATION);
    file->Close();
    EXPECT_EQ(DeleteFile("C:\\busy.txt"), ERROR_SUCCESS);
}

TEST_F(FileSystemTest, DeleteFileOfALinkInsideTheDriveKeepsTheTarget) {
    WriteHostFile(C("target.txt"), "t");
    // The target is relative, so the link resolves to a file inside drive C:.
    fs::create_symlink("target.txt", C("link.txt"));
    EXPECT_EQ(DeleteFile("C:\\link.txt"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(C("target.txt")));
}

TEST_F(FileSystemTest, Directories) {
    EXPECT_EQ(CreateDirectory("C:\\Apps"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(C("Apps")));
    // The host could hold Apps and APPS side by side, so the clash is found by the
    // case-insensitive lookup and not by the host's mkdir.
    EXPECT_EQ(CreateDirectory("C:\\APPS"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(CreateDirectory("C:\\"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(CreateDirectory("C:\\none\\sub"), ERROR_PATH_NOT_FOUND);
    WriteHostFile(C("Apps/f"), "f");
    EXPECT_EQ(RemoveDirectory("C:\\apps"), ERROR_DIR_NOT_EMPTY);
    // A file given as the directory to remove has an error of its own, distinct from a name that
    // is missing.
    EXPECT_EQ(RemoveDirectory("C:\\apps\\f"), ERROR_DIRECTORY);
    EXPECT_EQ(RemoveDirectory("C:\\none"), ERROR_FILE_NOT_FOUND);
    fs::remove(C("Apps/f"));
    EXPECT_EQ(RemoveDirectory("C:\\apps"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(C("Apps")));
}

TEST_F(FileSystemTest, MoveFile) {
    WriteHostFile(C("a.txt"), "a");
    WriteHostFile(C("b.txt"), "b");
    // An existing destination is never replaced here, and B.TXT matches b.txt. This failure and
    // the next two must leave a.txt in place, because the successful move below still needs it.
    EXPECT_EQ(MoveFile("C:\\a.txt", "C:\\B.TXT"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(MoveFile("C:\\none.txt", "C:\\c.txt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(MoveFile("C:\\a.txt", "C:\\nodir\\c.txt"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(MoveFile("C:\\A.TXT", "C:\\windows\\Moved.txt"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("windows/Moved.txt")), "a");
    EXPECT_FALSE(fs::exists(C("a.txt")));
    // A change of case only renames.
    EXPECT_EQ(MoveFile("C:\\b.txt", "C:\\B.TXT"), ERROR_SUCCESS);
    // The lookup finds b.txt for the new name B.TXT, yet this is the source itself, so it does not
    // count as an existing destination.
    EXPECT_TRUE(fs::exists(C("B.TXT")));
    EXPECT_FALSE(fs::exists(C("b.txt")));
}

TEST_F(FileSystemTest, MoveFileAcrossDrives) {
    WriteHostFile(D("setup.ini"), "ini");
    EXPECT_EQ(MoveFile("D:\\setup.ini", "C:\\setup.ini"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("setup.ini")), "ini");
    EXPECT_FALSE(fs::exists(D("setup.ini")));
    fs::create_directory(D("dir"));
    // A single file can move to another drive, but a directory cannot.
    EXPECT_EQ(MoveFile("D:\\dir", "C:\\dir"), ERROR_NOT_SAME_DEVICE);
}

TEST_F(FileSystemTest, MoveFileAcrossHostFileSystemsCopies) {
    // /dev/shm is a file system of its own on most hosts; without it there is nothing to test.
    struct stat shm {};
    struct stat tmp {};
    // Different st_dev values mean different file systems, which is what makes a plain host rename
    // impossible.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(temporary_.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second host file system";
    // mkdtemp replaces the X characters in place, so the string then holds the real directory
    // name.
    std::string pattern = "/dev/shm/kernel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Mounts are read from the options when the machine is opened, hence the Reopen() that
    // follows.
    options_.mounts['E'] = pattern;
    Reopen();
    // At 100000 bytes the file is larger than 64 KiB, so a copy that stopped after one block of
    // that size would fail the comparison.
    WriteHostFile(C("big.bin"), std::string(100000, 'b'));
    EXPECT_EQ(MoveFile("C:\\big.bin", "E:\\big.bin"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(fs::path(pattern) / "big.bin"), std::string(100000, 'b'));
    EXPECT_FALSE(fs::exists(C("big.bin")));
    // TearDown() only removes the tree under temporary_, so this directory has to be removed here.
    fs::remove_all(pattern);
}

TEST_F(FileSystemTest, StatLikeTheRuntime) {
    WriteHostFile(C("s.txt"), "12345");
    auto status = Stat("C:\\S.TXT");
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->directory);
    EXPECT_EQ(status->size, 5u);
    EXPECT_TRUE(Stat("C:\\windows")->directory);
    EXPECT_EQ(Stat("C:\\none").Error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, CurrentDirectoriesPerDrive) {
    // The fixture sets no current directory, so this is the default of a machine with a D: mount.
    EXPECT_EQ(GetCurrentDirectory(), "D:\\");
    // Drive numbers start at 1 for A:, so 3 is C: and 4 is D:, while 0 stands for the current
    // drive.
    EXPECT_EQ(*GetDriveCurrentDirectory(0), "D:\\");
    EXPECT_EQ(*GetDriveCurrentDirectory(3), "C:\\");
    EXPECT_EQ(SetCurrentDirectory("C:\\Windows\\System"), ERROR_SUCCESS);
    EXPECT_EQ(GetCurrentDirectory(), "C:\\Windows\\System");
    // D: keeps its own directory after the current drive has changed to C:.
    EXPECT_EQ(*GetDriveCurrentDirectory(4), "D:\\");
    // A relative path starts from the current directory, so C:\Windows\System becomes C:\Windows.
    EXPECT_EQ(SetCurrentDirectory(".."), ERROR_SUCCESS);
    EXPECT_EQ(GetCurrentDirectory(), "C:\\Windows");
    EXPECT_EQ(SetCurrentDirectory("C:\\none"), ERROR_FILE_NOT_FOUND);
    WriteHostFile(C("f"), "");
    EXPECT_EQ(SetCurrentDirectory("C:\\f"), ERROR_DIRECTORY);
    // 17 would be Q:, which has no mount, and 27 lies beyond Z:. Both get the same error.
    EXPECT_EQ(GetDriveCurrentDirectory(17).Error(), ERROR_INVALID_DRIVE);
    EXPECT_EQ(GetDriveCurrentDirectory(27).Error(), ERROR_INVALID_DRIVE);
}

TEST_F(FileSystemTest, CurrentDirectoryFromTheOptions) {
    fs::create_directory(D("disk1"));
    options_.currentDirectory = "d:\\disk1";
    Reopen();
    // The drive letter comes back in upper case although the option gave it in lower case.
    EXPECT_EQ(GetCurrentDirectory(), "D:\\disk1");
    EXPECT_EQ(*GetDriveCurrentDirectory(0), "D:\\disk1");
}

TEST_F(FileSystemTest, ShortPathNames) {
    fs::create_directory(C("Program Files"));
    // Shares its first six letters with "Program Files", so that the two short names need
    // different numbers.
    fs::create_directory(C("Programs Old"));
    fs::create_directory(C("Program Files/Long Application"));
    WriteHostFile(C("Program Files/Long Application/readme.txt"), "");
    WriteHostFile(C("Program Files/Long Application/configuration.data"), "");
    EXPECT_EQ(*GetShortPathName("C:\\Program Files"), "C:\\PROGRA~1");
    EXPECT_EQ(*GetShortPathName("C:\\programs old"), "C:\\PROGRA~2");
    // Names that already fit eight and three characters come back as the caller wrote them, case
    // included.
    EXPECT_EQ(*GetShortPathName("c:\\windows\\system"), "c:\\windows\\system");
    EXPECT_EQ(*GetShortPathName("C:\\Program Files\\Long Application\\readme.txt"),
              "C:\\PROGRA~1\\LONGAP~1\\readme.txt");
    // The base is cut to six characters plus ~1 and the extension to three, both in upper case:
    // configuration.data becomes CONFIG~1.DAT.
    EXPECT_EQ(*GetShortPathName("C:\\Program Files\\Long Application\\configuration.data"),
              "C:\\PROGRA~1\\LONGAP~1\\CONFIG~1.DAT");
    EXPECT_EQ(GetShortPathName("C:\\Program Files\\none").Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetShortPathName("C:\\none\\x").Error(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel::test
