// Resolution of Windows paths to host paths: case, current directories, "..", drives, links.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/PathResolution.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using PathResolutionTest = MachineFixture;

// Checks how a Windows path becomes a host path and which error is given when it cannot.
// ParseWindowsPath turns the text into a drive and names, using the current directories;
// ResolvePath then finds those names on disk and reports the host path, the stored spelling and
// the kind of entry. File::Create, CreateDirectory, DeleteFile and the attribute calls show the
// same rules in use. The tests lay out files and links on the host through C() and D(), then
// address them by Windows paths, with EscapingLinkTest adding links that lead out of the drives.
TEST_F(PathResolutionTest, ParsesTheFormsOfWindowsPaths) {
    ASSERT_EQ(SetCurrentDirectory("C:\\WINDOWS"), ERROR_SUCCESS);
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "C:\\a\\b"}, {"c:/a//b/", "C:\\a\\b"},           {"C:sub", "C:\\WINDOWS\\sub"},
        {"\\x", "C:\\x"},         {"rel\\y", "C:\\WINDOWS\\rel\\y"},  {"D:", "D:\\"},
        {"D:file", "D:\\file"},   {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"}, {"C:\\..\\..\\x", "C:\\x"},
        {"..\\..\\..", "C:\\"},   {"C:\\name.", "C:\\name"},
    };
    // In C:\a\.\b\..\c the dot is dropped and ".." takes b away, which leaves C:\a\c. At the root
    // there is nothing left to take away, so C:\..\..\x is C:\x.
    for (const auto& c : cases) {
        auto parts = ParseWindowsPath(c.path);
        ASSERT_TRUE(parts) << c.path;
        EXPECT_EQ(parts->ToString(), c.expected) << c.path;
    }
    // Two separators at the start mean a network path, with either kind of slash, while doubled
    // ones further in, as in c:/a//b/, count as one.
    EXPECT_EQ(ParseWindowsPath("\\\\server\\share\\x").Error(), ERROR_BAD_NETPATH);
    EXPECT_EQ(ParseWindowsPath("//server/share").Error(), ERROR_BAD_NETPATH);
    EXPECT_EQ(ParseWindowsPath("C:\\a*b").Error(), ERROR_INVALID_NAME);
    // A colon is accepted only after the drive letter.
    EXPECT_EQ(ParseWindowsPath("C:\\a:b").Error(), ERROR_INVALID_NAME);
    // Names that are empty once their trailing blanks and dots are dropped.
    for (const char* empty : {"C:\\APP\\   ", "C:\\   \\x.dll", "   ", "C:\\APP\\ . "})
        EXPECT_EQ(ParseWindowsPath(empty).Error(), ERROR_INVALID_NAME) << '"' << empty << '"';
    // An empty path has its own error, unlike a path made of blanks.
    EXPECT_EQ(ParseWindowsPath("").Error(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathResolutionTest, FindsNamesWithoutRegardToCase) {
    WriteHostFile(C("windows/win.ini"), "[windows]\n");
    auto resolved = ResolvePath("C:\\WINDOWS\\WIN.INI");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->kind, EntryKind::File);
    EXPECT_EQ(resolved->host, C("windows/win.ini"));
    // The names come back as the disk spells them, not as the caller wrote them.
    EXPECT_EQ(resolved->names, (std::vector<std::string>{"windows", "win.ini"}));
}

TEST_F(PathResolutionTest, ExactNameWinsThenTheFirstInByteOrder) {
    WriteHostFile(C("readme.TXT"), "b");
    WriteHostFile(C("README.txt"), "a");
    WriteHostFile(C("ReadMe.txt"), "c");
    // README.txt comes first in byte order, so this result shows that an exact match is preferred.
    EXPECT_EQ(ResolvePath("C:\\ReadMe.txt")->host, C("ReadMe.txt"));
    // No entry is spelled this way. Capital E (0x45) sorts before small e (0x65), so README.txt
    // comes before ReadMe.txt, and readme.TXT is last because of its small r.
    EXPECT_EQ(ResolvePath("C:\\readme.txt")->host, C("README.txt"));
}

TEST_F(PathResolutionTest, CreatesNewNamesAsWritten) {
    ASSERT_EQ(CreateDirectory("C:\\WINDOWS\\NewDir"), ERROR_SUCCESS);
    // The existing directories are found in another case, and only the last name, which is new, is
    // taken as written.
    auto file = File::Create("c:\\windows\\newdir\\MixedCase.Txt", GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file) << file.Error();
    EXPECT_TRUE(fs::is_regular_file(C("windows/NewDir/MixedCase.Txt")));
}

TEST_F(PathResolutionTest, DotDotStaysAtTheDriveRoot) {
    // This lies in the parent of drive_c, just where the host would find it if ".." were passed on
    // unchanged.
    WriteHostFile(temporary_ / "machine" / "secret", "s");
    EXPECT_EQ(File::Create("C:\\..\\secret", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(File::Create("C:\\windows\\..\\..\\..\\secret", GENERIC_READ, OPEN_EXISTING).Error(),
              ERROR_FILE_NOT_FOUND);
    auto file = File::Create("C:\\..\\..\\created", GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::exists(C("created")));
    // Followed literally, two steps up from drive_c would have ended here.
    EXPECT_FALSE(fs::exists(temporary_ / "created"));
}

TEST_F(PathResolutionTest, RelativePathsUseTheCurrentDirectoryOfTheirDrive) {
    fs::create_directory(D("disk1"));
    WriteHostFile(D("disk1/a.txt"), "a");
    WriteHostFile(C("windows/b.txt"), "b");
    ASSERT_EQ(SetCurrentDirectory("d:\\DISK1"), ERROR_SUCCESS);
    // Setting C: last makes it the current drive, while D: keeps DISK1 as its own current
    // directory. So b.txt is looked up on C: and D:a.txt in disk1.
    ASSERT_EQ(SetCurrentDirectory("C:\\windows"), ERROR_SUCCESS);
    EXPECT_EQ(ResolvePath("b.txt")->host, C("windows/b.txt"));
    EXPECT_EQ(ResolvePath("D:a.txt")->host, D("disk1/a.txt"));
    EXPECT_EQ(ResolvePath("\\windows")->host, C("windows"));
}

TEST_F(PathResolutionTest, MissingComponentsGiveTheirErrors) {
    EXPECT_EQ(File::Create("C:\\nodir\\x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(File::Create("C:\\windows\\nofile", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_FILE_NOT_FOUND);
    WriteHostFile(C("file"), "f");
    // A file used as a directory counts as a missing path, also when the call could create the
    // last name.
    EXPECT_EQ(File::Create("C:\\file\\x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(File::Create("C:\\file\\x", GENERIC_WRITE, CREATE_ALWAYS).Error(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathResolutionTest, MissingDriveAndDriveWithoutDisk) {
    EXPECT_EQ(File::Create("Q:\\x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_PATH_NOT_FOUND);
    fs::create_directory(temporary_ / "floppy");
    options_.mounts['A'] = temporary_ / "floppy";
    Reopen();
    // The directory must exist while the machine is opened, because mounting a missing one throws.
    // It can only be removed afterwards.
    fs::remove(temporary_ / "floppy");
    EXPECT_EQ(File::Create("A:\\x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_NOT_READY);
    EXPECT_EQ(GetFileAttributes("A:\\").Error(), ERROR_NOT_READY);
}

// Puts two links into C:, one to a file and one to a directory, whose targets lie beside the
// machine directory and belong to no drive.
class EscapingLinkTest : public MachineFixture {
protected:
    void SetUp() override {
        // The fixture has to be set up first, since temporary_ and C() are used right after it.
        MachineFixture::SetUp();
        fs::create_directory(temporary_ / "outside");
        WriteHostFile(temporary_ / "outside" / "target.txt", "outside");
        fs::create_symlink(temporary_ / "outside" / "target.txt", C("filelink"));
        fs::create_symlink(temporary_ / "outside", C("dirlink"));
    }
};

TEST_F(EscapingLinkTest, IsNeverOpened) {
    EXPECT_EQ(File::Create("C:\\filelink", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_ACCESS_DENIED);
    // If the link were followed, CREATE_ALWAYS would empty the target; the content check further
    // down would show it.
    EXPECT_EQ(File::Create("C:\\filelink", GENERIC_WRITE, CREATE_ALWAYS).Error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(File::Create("C:\\dirlink\\target.txt", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(File::Create("C:\\dirlink\\new.txt", GENERIC_WRITE, CREATE_NEW).Error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateDirectory("C:\\dirlink\\sub"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetFileAttributes("C:\\filelink", FILE_ATTRIBUTE_READONLY), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadHostFile(temporary_ / "outside" / "target.txt"), "outside");
    EXPECT_FALSE(fs::exists(temporary_ / "outside" / "new.txt"));
}

TEST_F(EscapingLinkTest, IsAnOpaqueEntry) {
    auto attributes = GetFileAttributes("C:\\dirlink");
    ASSERT_TRUE(attributes);
    // The link leads to a directory but is not reported as one, so it looks like a plain entry
    // that cannot be entered.
    EXPECT_EQ(*attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ResolvePath("C:\\DIRLINK")->kind, EntryKind::OpaqueLink);
}

TEST_F(EscapingLinkTest, DeleteRemovesOnlyTheLink) {
    EXPECT_EQ(DeleteFile("C:\\filelink"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteFile("C:\\dirlink"), ERROR_SUCCESS);
    // symlink_status looks at the link itself. A plain exists() would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(C("filelink"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(C("dirlink"))));
    EXPECT_EQ(ReadHostFile(temporary_ / "outside" / "target.txt"), "outside");
}

// The first hop of each chain stays inside C:, so judging only that hop would let the chain
// through. Every case must end as an opaque link that cannot be opened for writing.
TEST_F(EscapingLinkTest, ChainsAreJudgedAtEveryHop) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, fs::path>> links;  // link name in C: -> target
    };
    // This file is never made, so a link to it dangles. Opening such a link with creation allowed
    // would make the file outside if the host followed it.
    const fs::path outsideNew = temporary_ / "outside" / "new-file";
    const Case cases[] = {
        {"second hop dangling outside", {{"chain", "chain2"}, {"chain2", outsideNew}}},
        {"second hop to an outside file", {{"chain", "chain2"}, {"chain2", temporary_ / "outside" / "target.txt"}}},
        {"third hop to the machine directory", {{"chain", "chain2"}, {"chain2", "chain3"}, {"chain3", temporary_}}},
        {"a loop", {{"chain", "chain2"}, {"chain2", "chain"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Relative targets such as chain2 are found beside the link, in C:, while the outside
        // targets are full host paths.
        for (const auto& [name, target] : c.links) fs::create_symlink(target, C(name));
        EXPECT_EQ(ResolvePath("C:\\chain")->kind, EntryKind::OpaqueLink);
        EXPECT_EQ(File::Create("C:\\chain", GENERIC_WRITE, CREATE_ALWAYS).Error(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(fs::exists(outsideNew));
        EXPECT_EQ(ReadHostFile(temporary_ / "outside" / "target.txt"), "outside");
        // The cases reuse the same link names, so the links must go before the next round.
        // remove() deletes the link and leaves its target alone.
        for (const auto& link : c.links) fs::remove(C(link.first));
    }
}

TEST_F(PathResolutionTest, ChainsThatStayInsideAreFollowed) {
    WriteHostFile(C("real.txt"), "inside");
    fs::create_symlink("hop2", C("hop1"));
    fs::create_symlink("real.txt", C("hop2"));
    EXPECT_EQ(ResolvePath("C:\\hop1")->kind, EntryKind::File);
    EXPECT_TRUE(File::Create("C:\\hop1", GENERIC_READ, OPEN_EXISTING));
}

TEST_F(PathResolutionTest, LinksInsideTheDrivesAreFollowed) {
    fs::create_directory(C("real"));
    WriteHostFile(C("real/f.txt"), "inside");
    fs::create_symlink("real", C("alias"));
    fs::create_symlink(D(), C("tomedia"));  // into another drive
    WriteHostFile(D("m.txt"), "media");
    auto file = File::Create("C:\\ALIAS\\F.TXT", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(file) << file.Error();
    EXPECT_EQ(ResolvePath("C:\\alias")->kind, EntryKind::Directory);
    // The target lies outside drive_c but inside the mounted D:, so crossing from one drive to
    // another is allowed.
    EXPECT_TRUE(File::Create("C:\\tomedia\\m.txt", GENERIC_READ, OPEN_EXISTING));
    // A relative link that climbs out of the drive is not followed.
    fs::create_symlink("../../..", C("up"));
    // From drive_c three steps up pass the machine directory and temporary_ and end above both,
    // outside every drive.
    EXPECT_EQ(ResolvePath("C:\\up")->kind, EntryKind::OpaqueLink);
}

TEST_F(PathResolutionTest, DeepPathsInAnotherCaseResolveAmongManyNames) {
    fs::path host = C();
    std::string windows = "C:";
    for (int i = 0; i < 8; ++i) {
        host /= "Level" + std::to_string(i);
        windows += "\\LEVEL" + std::to_string(i);
    }
    fs::create_directories(host);
    // The files go into Level6, beside Level7, so the last name has to be found in another case
    // among 201 entries.
    for (int i = 0; i < 200; ++i) WriteHostFile(host.parent_path() / ("f" + std::to_string(i)), "");
    auto resolved = ResolvePath(windows);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->host, host);
    EXPECT_EQ(resolved->kind, EntryKind::Directory);
}

}  // namespace
}  // namespace platform::kernel::test
