// Files replaced in one step: the old file until the commit, the new one after it.
#include "platform/kernel/FileReplacement.h"

#include "platform/kernel/FileFind.h"
#include "tests/support/MachineFixture.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <string>
#include <vector>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// Adds what these tests need on the host side: a way to write-protect a file, and a listing that
// shows temporaries which the machine's own search leaves out.
class FileReplacementTest : public MachineFixture {
protected:
    // Clears the write bits of owner, group and others and leaves the remaining permissions alone.
    static void MakeReadOnly(const fs::path& path) {
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // The names in a host directory that begin with a dot: left-over temporary files.
    static std::vector<std::string> HiddenNames(const fs::path& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".")) names.push_back(name);
        }
        return names;
    }
};

// Begin puts the new bytes elsewhere, so the old content can be read until Commit. The file keeps
// its name a.txt although it was asked for as A.TXT, and no second file appears under that
// spelling.
TEST_F(FileReplacementTest, OldContentStaysUntilTheCommit) {
    WriteHostFile(C("a.txt"), "old");
    auto replacement = FileReplacement::Begin("C:\\A.TXT");
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->Write("new "));
    EXPECT_TRUE(replacement->Write("content"));
    EXPECT_EQ(ReadHostFile(C("a.txt")), "old");
    EXPECT_EQ(replacement->Commit(), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("a.txt")), "new content");
    EXPECT_FALSE(fs::exists(C("A.TXT")));
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

TEST_F(FileReplacementTest, AbandonedReplacementLeavesNothingBehind) {
    WriteHostFile(C("a.txt"), "old");
    {
        auto replacement = FileReplacement::Begin("C:\\a.txt");
        ASSERT_TRUE(replacement);
        // The scope ends without a Commit, so destroying the object has to remove the temporary
        // file.
        replacement->Write("new");
    }
    EXPECT_EQ(ReadHostFile(C("a.txt")), "old");
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

TEST_F(FileReplacementTest, LeftoversOfKilledRunsGoAndAreNeverSeen) {
    WriteHostFile(C("a.txt"), "old");
    // A process id that no process has: the run that left these was killed.
    const pid_t gone = 0x3FFFFFF0;
    // A temporary's name is a dot, the target's name, ".~", the process id, a hyphen and a further
    // number, here ".a.txt.~1073741808-3". The process id is what tells a leftover from work in
    // progress.
    const std::string stale = ".a.txt.~" + std::to_string(gone) + "-3";
    // This one carries the id of the running test, so it counts as in use and has to survive the
    // cleanup.
    const std::string living = ".a.txt.~" + std::to_string(::getpid()) + "-999";
    WriteHostFile(C(stale), "half");
    WriteHostFile(C(living), "in progress");
    // Without the hyphen and second number this is an ordinary file that happens to look similar:
    // the search has to show it.
    WriteHostFile(C(".other.~12"), "not ours");

    FindHandle search;
    FindData data;
    std::vector<std::string> seen;
    for (WinError error = search.FindFirst("C:\\*.*", data); error == ERROR_SUCCESS; error = search.FindNext(data))
        seen.push_back(data.fileName);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), stale), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), living), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ".other.~12"), 1);

    // Replacing the file clears the dead run's temporary; the one of the living process stays,
    // though it belongs to the same target.
    EXPECT_EQ(FileReplacement::Replace("C:\\a.txt", "new"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(C(stale)));
    EXPECT_TRUE(fs::exists(C(living)));
}

TEST_F(FileReplacementTest, EveryLeftOverOfADirectoryGoesWithItsFirstReplacement) {
    // Killed runs left temporaries beside several files, and beside one they were creating.
    const std::string gone = std::to_string(0x3FFFFFF0);
    // The names cover the replaced file, two other files, a target that does not exist, and a
    // second leftover for b.txt. Replacing a.txt alone has to clear all five.
    const std::vector<std::string> stale = {".a.txt.~" + gone + "-1", ".b.txt.~" + gone + "-2",
                                            ".c.txt.~" + gone + "-3", ".new.txt.~" + gone + "-4",
                                            ".b.txt.~" + gone + "-5"};
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteHostFile(C(name), "old");
    for (const std::string& name : stale) WriteHostFile(C(name), "half");

    EXPECT_EQ(FileReplacement::Replace("C:\\a.txt", "new"), ERROR_SUCCESS);
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

// A killed run whose parent has not collected it yet is a zombie: it finishes nothing.
TEST_F(FileReplacementTest, LeftOversOfAKilledRunNotYetCollectedGo) {
    // The child ends at once through _exit, which skips the test program's own exit handlers and
    // buffered output.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    siginfo_t info{};
    // Waits for the end without collecting the child.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    // The uncollected child still holds its process id, so a test for the mere existence of the id
    // would take it for a living run and keep its files.
    const std::string pid = std::to_string(child);
    for (const char* name : {"a.txt", "b.txt"}) WriteHostFile(C(name), "old");
    WriteHostFile(C(".a.txt.~" + pid + "-1"), "half");
    WriteHostFile(C(".b.txt.~" + pid + "-2"), "whole");

    EXPECT_EQ(FileReplacement::Replace("C:\\a.txt", "new"), ERROR_SUCCESS);
    EXPECT_TRUE(HiddenNames(C("")).empty());
    ::waitpid(child, nullptr, 0);
}

// For a host path the link itself is replaced by a plain file and its target stays untouched, the
// opposite of a link inside the drive. A directory as the target is refused.
TEST_F(FileReplacementTest, HostFilesAreReplacedLinksIncluded) {
    const fs::path out = temporary_ / "export.reg";
    WriteHostFile(temporary_ / "elsewhere.txt", "keep");
    fs::create_symlink(temporary_ / "elsewhere.txt", out);
    EXPECT_EQ(FileReplacement::ReplaceHost(out, "REGEDIT4"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(ReadHostFile(out), "REGEDIT4");
    EXPECT_EQ(ReadHostFile(temporary_ / "elsewhere.txt"), "keep");
    EXPECT_TRUE(HiddenNames(temporary_).empty());
    EXPECT_EQ(FileReplacement::ReplaceHost(temporary_, "x"), ERROR_ACCESS_DENIED);
}

// With no old file to take the spelling from, the new file gets the name exactly as the caller
// wrote it.
TEST_F(FileReplacementTest, NewFileIsCreatedAsWritten) {
    EXPECT_EQ(FileReplacement::Replace("C:\\New.Txt", "x"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("New.Txt")), "x");
}

// The content arrives in a new file, which would otherwise have default permissions, so those of
// the old one (0640 here) have to be carried over.
TEST_F(FileReplacementTest, PermissionsOfTheOldFileAreKept) {
    WriteHostFile(C("a.txt"), "old");
    fs::permissions(C("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileReplacement::Replace("C:\\a.txt", "new"), ERROR_SUCCESS);
    EXPECT_EQ(fs::status(C("a.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileReplacementTest, LinkInsideTheDriveKeepsPointingAtItsFile) {
    WriteHostFile(C("real.ini"), "old");
    fs::create_symlink("real.ini", C("link.ini"));
    EXPECT_EQ(FileReplacement::Replace("C:\\link.ini", "new"), ERROR_SUCCESS);
    // The replacement goes to the link's target; replacing the link itself would leave real.ini
    // with the old content.
    EXPECT_TRUE(fs::is_symlink(C("link.ini")));
    EXPECT_EQ(ReadHostFile(C("real.ini")), "new");
}

// On the host, a rename over a file needs write permission for its directory, not for the file, so
// a read-only file has to be refused by an explicit check.
TEST_F(FileReplacementTest, FailsAsOpeningForWritingWould) {
    WriteHostFile(C("ro.txt"), "old");
    MakeReadOnly(C("ro.txt"));
    fs::create_directories(C("dir"));
    struct Case {
        const char* path;
        WinError error;
    };
    for (const Case& c : {Case{"C:\\ro.txt", ERROR_ACCESS_DENIED}, Case{"C:\\dir", ERROR_ACCESS_DENIED},
                          Case{"C:\\", ERROR_ACCESS_DENIED}, Case{"C:\\missing\\a.txt", ERROR_PATH_NOT_FOUND}}) {
        EXPECT_EQ(FileReplacement::Replace(c.path, "new"), c.error) << c.path;
    }
    EXPECT_EQ(ReadHostFile(C("ro.txt")), "old");
    // A refused replacement may not leave a temporary behind either.
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

}  // namespace
}  // namespace platform::kernel::test
