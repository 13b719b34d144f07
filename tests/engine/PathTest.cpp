#include "engine/Path.h"

#include "engine/DiskQueries.h"
#include "engine/EngineFixture.h"
#include "engine/WindowsVersion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace engine {
namespace {

TEST(PathTest, NormalizesSeparators) {
    EXPECT_EQ(Path("c:/Windows//system").Text(), "c:\\Windows\\system");
    EXPECT_EQ(Path("C:\\\\a//b").Text(), "C:\\a\\b");
    // A run at the very start shrinks to two backslashes, not one, so that a server path stays
    // recognizable.
    EXPECT_EQ(Path("\\\\\\\\srv").Text(), "\\\\srv");
}

TEST(PathTest, AppendsAndStripsComponents) {
    // A separator is added just where one is missing: none after an empty path, one after "C:", no
    // second one after "C:\".
    Path path;
    path.AppendComponent("setup.dat");
    EXPECT_EQ(path.Text(), "setup.dat");
    Path drive("C:");
    drive.AppendComponent("setup.dat");
    EXPECT_EQ(drive.Text(), "C:\\setup.dat");
    Path root("C:\\");
    root.AppendComponent("x");
    EXPECT_EQ(root.Text(), "C:\\x");

    Path exe("C:\\SETUP\\SETUP.EXE");
    std::string removed;
    exe.StripComponents(1, &removed);
    EXPECT_EQ(exe.Text(), "C:\\SETUP");
    EXPECT_EQ(removed, "SETUP.EXE");
    // Stripping leaves the last remaining component alone: a bare name stays whole, and asking for
    // 5 components of D:\setup.dat still leaves "D:".
    Path bare("setup.dat");
    bare.StripComponents(1);
    EXPECT_EQ(bare.Text(), "setup.dat");
    Path media("D:\\setup.dat");
    media.StripComponents(5);
    EXPECT_EQ(media.Text(), "D:");
}

TEST(PathTest, WalksComponents) {
    const Path path("C:\\a\\b");
    // Serves as the cursor: NextComponent moves it forward and sets it to -1 once the last
    // component has been handed out, so a loop can stop on that.
    int position = 0;
    EXPECT_EQ(path.NextComponent(position), "C:");
    EXPECT_EQ(path.NextComponent(position), "a");
    EXPECT_EQ(path.NextComponent(position), "b");
    EXPECT_EQ(position, -1);
}

struct QualifyCase {
    const char* path;
    const char* base;
    const char* result;
};

class QualifyTest : public ::testing::TestWithParam<QualifyCase> {};

TEST_P(QualifyTest, MakesRelativePathsAbsolute) {
    Path path(GetParam().path);
    path.Qualify(GetParam().base);
    EXPECT_EQ(path.Text(), GetParam().result);
}

// A path with its own drive ignores the base: "D:file.txt" goes to the root of D:, not to C:\dest.
// A leading backslash alone does not make a path absolute, so "\sub\f" lands below the base. ".."
// is kept as it stands.
INSTANTIATE_TEST_SUITE_P(Cases, QualifyTest,
                         ::testing::Values(QualifyCase{"\\sub\\f", "C:\\dest", "C:\\dest\\sub\\f"},
                                           QualifyCase{"sub\\file.txt", "C:\\dest", "C:\\dest\\sub\\file.txt"},
                                           QualifyCase{"D:file.txt", "C:\\dest", "D:\\file.txt"},
                                           QualifyCase{"C:\\abs", "D:\\x", "C:\\abs"},
                                           QualifyCase{"\\\\srv\\share", "C:\\", "\\\\srv\\share"},
                                           QualifyCase{"a\\..\\b", "C:\\", "C:\\a\\..\\b"}));

TEST(PathTest, IsAbsoluteNeedsARoot) {
    EXPECT_TRUE(Path("C:\\x").IsAbsolute());
    EXPECT_TRUE(Path("\\\\srv").IsAbsolute());
    EXPECT_FALSE(Path("\\dir").IsAbsolute());
    EXPECT_FALSE(Path("C:dir").IsAbsolute());
    EXPECT_FALSE(Path("C:").IsAbsolute());
}

// In the selector d, p, n and e stand for drive, directory, name and extension; the characters
// between them are the separators wanted in the result.
struct SelectCase {
    const char* path;
    const char* selector;
    const char* result;
};

class SelectPartsTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectPartsTest, PicksParts) {
    EXPECT_EQ(Path(GetParam().path).SelectParts(GetParam().selector), GetParam().result);
}

// The odd rows matter most. An unknown letter ends the selection, so "dxn" gives just "C". The dot
// of "n.e" is dropped when there is no extension, but the colon of "d:" stays even with an empty
// drive. In "a\b\f.txt" the leading "a" is not part of the directory, which is "\b". The name runs
// up to the last dot: "f.tar.gz" gives "f.tar".
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectPartsTest,
    ::testing::Values(SelectCase{"C:\\a\\b\\f.txt", "d:\\p\\n.e", "C:\\a\\b\\f.txt"},
                      SelectCase{"C:\\a\\b\\f.txt", "n", "f"}, SelectCase{"C:\\a\\b\\f.txt", "e", "txt"},
                      SelectCase{"C:\\a\\b\\f.txt", "d:\\p", "C:\\a\\b"}, SelectCase{"a\\b\\f.txt", "p", "\\b"},
                      SelectCase{"C:\\x\\readme", "n.e", "readme"},
                      SelectCase{"\\x\\f.txt", "d:\\p\\n.e", ":\\x\\f.txt"}, SelectCase{"C:\\f.tar.gz", "n", "f.tar"},
                      SelectCase{"C:\\a\\f.txt", "dxn", "C"}, SelectCase{"D:\\SETUP.EXE", "n", "SETUP"}));

// A share's root takes in both server and share and ends in a backslash; a server alone comes back
// unchanged, and a relative path has no root.
TEST(PathTest, DriveRootOfEachForm) {
    EXPECT_EQ(DriveRoot("C:\\a\\b"), "C:\\");
    EXPECT_EQ(DriveRoot("\\\\srv\\share\\dir"), "\\\\srv\\share\\");
    EXPECT_EQ(DriveRoot("\\\\srv"), "\\\\srv");
    EXPECT_EQ(DriveRoot("relative"), std::nullopt);
}

using PathOnMachineTest = testing::EngineFixture;

TEST_F(PathOnMachineTest, PathStatusClassifiesWhatExists) {
    // Written in lower case but asked for as Windows and WINDOWS\WIN.INI below, so the lookup has
    // to ignore case.
    WriteFile(DriveC() / "windows" / "win.ini", "[windows]\n");
    // The statuses tell a missing last component (none.ini) from a missing directory before it
    // (C:\none\x), and both from a file standing where a directory is needed (win.ini\x).
    const struct {
        const char* path;
        int status;
    } cases[] = {{"C:\\", PATH_IS_DIRECTORY},
                 {"C:\\Windows", PATH_IS_DIRECTORY},
                 {"C:\\WINDOWS\\WIN.INI", PATH_IS_FILE},
                 {"C:\\Windows\\none.ini", PATH_LAST_MISSING},
                 {"C:\\none\\x", PATH_DIRECTORY_MISSING},
                 {"C:\\Windows\\win.ini\\x", PATH_FILE_IN_MIDDLE},
                 {"C:\\Windows\\", PATH_IS_DIRECTORY}};
    for (const auto& c : cases) {
        Path path(c.path);
        EXPECT_EQ(path.PathStatus(), c.status) << c.path;
    }
}

TEST_F(PathOnMachineTest, MakeDirectoriesCreatesEveryMissingLevel) {
    Path path("C:\\App\\sub\\dir");
    // With true the last component becomes a directory as well; with false, as below, it is taken
    // for a file name and just its parents are made. 0 means success.
    EXPECT_EQ(path.MakeDirectories(true), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "App" / "sub" / "dir"));

    Path file("C:\\App\\sub\\file.txt");
    EXPECT_EQ(file.MakeDirectories(false), 0u);
    EXPECT_FALSE(std::filesystem::exists(DriveC() / "App" / "sub" / "file.txt"));
}

TEST_F(PathOnMachineTest, MakeDirectoriesStopsAtAFile) {
    WriteFile(DriveC() / "blocker", "x");
    Path path("C:\\blocker\\dir");
    EXPECT_EQ(path.MakeDirectories(true), 5u);
    EXPECT_TRUE(std::filesystem::is_regular_file(DriveC() / "blocker"));
}

TEST_F(PathOnMachineTest, DeleteTreeRemovesProtectedFilesAndKeepsLinkTargets) {
    const auto tree = DriveC() / "tree";
    WriteFile(tree / "sub" / "readonly.txt", "r");
    WriteFile(tree / ".hidden", "h");
    ::chmod((tree / "sub" / "readonly.txt").c_str(), 0444);
    // Lies outside the tree and is reached through the link alone, so keep.txt would vanish if the
    // deletion followed links.
    const auto outside = DriveC().parent_path().parent_path() / "outside";
    WriteFile(outside / "keep.txt", "keep");
    std::filesystem::create_directory_symlink(outside, tree / "link");

    Path path("C:\\tree");
    path.DeleteTree();
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt"));
}

TEST_F(PathOnMachineTest, DeleteTreeOfALinkRemovesOnlyTheLink) {
    const auto target = DriveC() / "real";
    WriteFile(target / "keep.txt", "keep");
    std::filesystem::create_directory_symlink(target, DriveC() / "alias");
    Path path("C:\\alias");
    path.DeleteTree();
    // Asks about the link itself; exists() would follow it and look at the target instead.
    EXPECT_FALSE(std::filesystem::is_symlink(DriveC() / "alias"));
    EXPECT_TRUE(std::filesystem::exists(target / "keep.txt"));
}

TEST_F(PathOnMachineTest, DiskQueries) {
    WriteFile(Media() / ".windows-label", "DISK1\n");
    EXPECT_EQ(VolumeLabel("D:\\setup.dat"), "DISK1");
    // An overlong label is reported as no label at all rather than cut short.
    WriteFile(Media() / ".windows-label", "A LABEL THAT IS TOO LONG\n");
    EXPECT_EQ(VolumeLabel("D:\\"), std::nullopt);
    EXPECT_GT(ClusterSize("C:\\x"), 0);
    // 0 is a valid answer for a full disk, which is why failure, as for the absent drive Q, is -1.
    EXPECT_GE(FreeKilobytes("C:\\"), 0);
    EXPECT_EQ(FreeKilobytes("Q:\\"), -1);
    EXPECT_EQ(ClusterSize("Q:\\"), -1);
    EXPECT_EQ(WindowsVersion(), 400);
}

}  // namespace
}  // namespace engine
