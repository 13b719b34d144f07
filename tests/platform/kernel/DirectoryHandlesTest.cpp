// Names resolved in directories held from an earlier resolution: what a copy run sees when
// another program renames, removes or relinks the directories it holds.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/DirectoryHandles.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using DirectoryHandlesTest = MachineFixture;

// Reads at most 64 bytes through an already resolved path, without resolving its name again. A
// failed open gives a marker text that matches no expected content; a failed read gives an empty
// string.
std::string ReadThrough(const ResolvedPath& resolved) {
    auto file = File::Open(resolved, GENERIC_READ, OPEN_EXISTING);
    if (!file) return "<cannot open>";
    std::string content(64, '\0');
    auto got = file->Read(content.data(), content.size());
    content.resize(got ? *got : 0);
    return content;
}

// Runs a whole replacement on an already resolved path and returns the first error. A failed write
// leaves before Commit, so the replacement is abandoned and the old file stays.
WinError ReplaceThrough(const ResolvedPath& resolved, std::string_view bytes) {
    auto replacement = FileReplacement::Begin(resolved);
    if (!replacement) return replacement.Error();
    if (!replacement->Write(bytes)) return ERROR_WRITE_FAULT;
    return replacement->Commit();
}

TEST_F(DirectoryHandlesTest, NamesResolveAsAWholeResolutionDoes) {
    fs::create_directories(C("App/Sub"));
    WriteHostFile(C("App/Sub/Data.txt"), "data");
    fs::create_symlink("Data.txt", C("App/Sub/link.txt"));
    // One object serves the whole loop, so later paths can be resolved in directories held since
    // earlier ones. Each answer has to equal that of ResolvePath, which holds nothing over.
    DirectoryHandles handles;
    for (const char* path : {"C:\\APP\\SUB\\DATA.TXT", "C:\\app\\sub\\data.txt", "C:\\App\\Sub\\link.txt",
                             "C:\\App\\Sub\\missing.txt", "C:\\App\\Sub", "C:\\App\\Missing\\x.txt", "C:\\"}) {
        auto held = handles.Resolve(path);
        auto whole = ResolvePath(path);
        // Errors are compared first: where the whole resolution fails, neither result has a value
        // to compare.
        ASSERT_EQ(held.Error(), whole.Error()) << path;
        if (!whole) continue;
        EXPECT_EQ(held->host, whole->host) << path;
        EXPECT_EQ(held->kind, whole->kind) << path;
        EXPECT_EQ(held->isLink, whole->isLink) << path;
        EXPECT_EQ(held->targetName, whole->targetName) << path;
    }
    auto link = handles.Resolve("C:\\App\\Sub\\link.txt");
    ASSERT_TRUE(link);
    EXPECT_EQ(ReadThrough(*link), "data");
}

TEST_F(DirectoryHandlesTest, AHeldDirectoryRenamedMeanwhileIsStillTheOneUsed) {
    fs::create_directories(C("App"));
    WriteHostFile(C("App/one.txt"), "1");
    WriteHostFile(C("App/two.txt"), "2");
    DirectoryHandles handles;
    // This first resolution makes the object hold App. The rename then takes the held directory
    // along, and an empty one gets its old name.
    ASSERT_TRUE(handles.Resolve("C:\\App\\one.txt"));
    fs::rename(C("App"), C("Moved"));
    fs::create_directories(C("App"));
    auto two = handles.Resolve("C:\\App\\two.txt");
    ASSERT_TRUE(two);
    // Content "2" exists just in the renamed directory, so reading it shows that the held
    // directory was used and not the name App.
    EXPECT_EQ(ReadThrough(*two), "2");
    // A whole resolution sees the machine as it is now.
    EXPECT_EQ(ResolvePath("C:\\App\\two.txt")->kind, EntryKind::Missing);
}

// Unlike a renamed directory, a removed one cannot serve any more: the object has to notice that,
// go back to the name and make App again.
TEST_F(DirectoryHandlesTest, AHeldDirectoryRemovedMeanwhileIsResolvedAgain) {
    fs::create_directories(C("App"));
    WriteHostFile(C("App/one.txt"), "old");
    DirectoryHandles handles;
    ASSERT_TRUE(handles.Resolve("C:\\App\\one.txt"));
    fs::remove_all(C("App"));
    auto made = handles.ResolveMakingDirectories("C:\\App\\new.txt");
    ASSERT_TRUE(made);
    // Missing describes new.txt itself. Its directory exists by now, so the replacement that
    // follows can create the file.
    EXPECT_EQ(made->kind, EntryKind::Missing);
    EXPECT_TRUE(fs::is_directory(C("App")));
    ASSERT_EQ(ReplaceThrough(*made, "new"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("App/new.txt")), "new");
}

TEST_F(DirectoryHandlesTest, AHeldDirectorySwappedForALinkOutsideKeepsWritesInside) {
    fs::create_directories(C("App"));
    fs::create_directories(temporary_ / "outside");
    DirectoryHandles handles;
    ASSERT_TRUE(handles.ResolveMakingDirectories("C:\\App\\first.txt"));
    fs::rename(C("App"), C("Held"));
    // From here on the name App leads out of the drive, while the held directory is called Held.
    fs::create_directory_symlink(temporary_ / "outside", C("App"));
    auto second = handles.ResolveMakingDirectories("C:\\App\\second.txt");
    ASSERT_TRUE(second);
    ASSERT_EQ(ReplaceThrough(*second, "x"), ERROR_SUCCESS);
    // Following the name again would have put second.txt here; going through the held directory
    // puts it in Held.
    EXPECT_TRUE(fs::is_empty(temporary_ / "outside"));
    EXPECT_EQ(ReadHostFile(C("Held/second.txt")), "x");
}

TEST_F(DirectoryHandlesTest, ANewMachineLetsGoOfTheHandles) {
    fs::create_directories(C("App"));
    WriteHostFile(C("App/one.txt"), "1");
    DirectoryHandles handles;
    ASSERT_TRUE(handles.Resolve("C:\\App\\one.txt"));
    fs::rename(C("App"), C("Moved"));
    // Without the reopening, the held directory would still answer after the rename, as in the
    // rename test above. A new machine has to start from the names, and App no longer exists.
    Reopen();
    EXPECT_EQ(handles.Resolve("C:\\App\\one.txt").Error(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel::test
