// Profiles loaded into memory and worked through the profile functions, and the table of names.
#include "config/Profile.h"
#include "config/ProfileTable.h"

#include "engine/EngineFixture.h"
#include "tests/support/HostFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace config {
namespace {

namespace fs = std::filesystem;
using test_support::ReadHostFile;

// Runs Profile against real files on a drive C kept in a host directory: a test writes bytes
// there, works on them by their Windows path, then reads the bytes back from the host side. Two
// ways of working are set side by side. After Load the calls work in memory and the file changes
// only at Save, while without Load writes and deletes go to the file at once. The inode helper
// tells a replaced file from one rewritten in place. The last test needs no files and checks name
// lookup and ownership in ProfileTable.
class ProfileTest : public engine::testing::EngineFixture {
protected:
    static ino_t Inode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_ino;
    }
};

// The same answers whether the profile is loaded or goes through the profile functions.
TEST_F(ProfileTest, ReadsAlikeLoadedAndNotLoaded) {
    // The values cover the parsing that both modes must share: blanks around the equals sign and
    // the quotes are dropped from v, 0x1F is read as hexadecimal 31, and -12abc stops at the first
    // non-digit to give -12.
    WriteFile(DriveC() / "a.ini", "[s]\r\nk = \"v\"\r\nn=0x1F\r\nneg= -12abc\r\n[t]\r\n[S]\r\nk2=x\r\n");
    for (const bool loaded : {false, true}) {
        Profile profile("C:\\a.ini");
        if (loaded) profile.Load();
        SCOPED_TRACE(loaded ? "loaded" : "not loaded");
        EXPECT_EQ(profile.GetString("S", "K", "d"), "v");
        EXPECT_EQ(profile.GetString("s", "missing", "d"), "d");
        // The Windows profile call answers a null key with the list of key names; here both modes
        // must give the default instead.
        EXPECT_EQ(profile.GetString("s", std::nullopt, "d"), "d");
        EXPECT_EQ(profile.GetNumber("s", "n", 7, 0), 31);
        EXPECT_EQ(profile.GetNumber("s", "neg", 7, 0), -12);
        EXPECT_EQ(profile.GetNumber("s", "missing", 7, 0), 7);
    }
}

TEST_F(ProfileTest, LongValuesComeWholeThroughTheGrowingBuffer) {
    // Nothing is loaded in this test, so the value comes through the profile functions, which cut
    // a value to the buffer they are given.
    const std::string value(1000, 'v');
    WriteFile(DriveC() / "a.ini", "[s]\r\nk=" + value + "\r\n");
    Profile profile("C:\\a.ini");
    EXPECT_EQ(profile.GetString("s", "k", ""), value);
}

TEST_F(ProfileTest, ListKeysOfRepeatedSections) {
    std::string many = "[big]\r\n";
    for (int i = 0; i < 100; ++i) many += "key" + std::to_string(i) + "=1\r\n";
    WriteFile(DriveC() / "a.ini", "[s]\r\none=1\r\n[S]\r\ntwo=2\r\none=3\r\n" + many);
    Profile loaded("C:\\a.ini");
    loaded.Load();
    EXPECT_EQ(loaded.ListKeys("s"), (std::vector<std::string>{"one", "two", "one"}));
    Profile direct("C:\\a.ini");
    // Loaded, the keys of both sections come in file order with the repeated name kept; directly,
    // only the first section of the name is seen.
    EXPECT_EQ(direct.ListKeys("s"), (std::vector<std::string>{"one"}));
    EXPECT_EQ(direct.ListKeys("big").size(), 100u);
    // The 100 names take 490 characters, 590 with a terminator each, so a list cut short would
    // lose its tail; the last name is checked as well as the count.
    EXPECT_EQ(direct.ListKeys("big").back(), "key99");
    EXPECT_TRUE(direct.ListKeys("missing").empty());
}

TEST_F(ProfileTest, LoadedChangesReachTheFileOnlyAtSave) {
    WriteFile(DriveC() / "a.ini", "[s]\r\nk=1\r\n");
    Profile profile("C:\\a.ini");
    profile.Load();
    EXPECT_TRUE(profile.WriteString("s", "k", "2"));
    profile.DeleteKey("s", std::string_view("gone"));
    EXPECT_TRUE(profile.IsModified());
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "[s]\r\nk=1\r\n");
    // Must be read before Save, while the old file still has the name.
    const ino_t before = Inode(DriveC() / "a.ini");
    profile.Save();
    EXPECT_FALSE(profile.IsModified());
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "[s]\r\nk=2\r\n");
    // A new file took the old one's place: the old one was never written in place.
    EXPECT_NE(Inode(DriveC() / "a.ini"), before);
    // With the memory copy gone, the next read has to come from the file, which shows that the
    // saved value really arrived there.
    profile.Unload();
    EXPECT_EQ(profile.GetString("s", "k", ""), "2");
}

TEST_F(ProfileTest, SaveWithoutChangesWritesNothing) {
    // Bare LF and no final line end: a rewrite would turn both into CR LF, so unchanged bytes
    // prove that Save did not write.
    WriteFile(DriveC() / "a.ini", "[s]\nk=1");
    Profile profile("C:\\a.ini");
    profile.Load();
    profile.Save();
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "[s]\nk=1");
}

TEST_F(ProfileTest, MissingFileLoadsEmptyAndSaveCreatesIt) {
    Profile profile("C:\\new.ini");
    profile.Load();
    EXPECT_TRUE(profile.IsLoaded());
    profile.WriteString("Sec", "key", "value");
    profile.Save();
    EXPECT_EQ(ReadHostFile(DriveC() / "new.ini"), "[Sec]\r\nkey=value\r\n");
}

TEST_F(ProfileTest, CfgExtensionLoadsTheIndentedFormat) {
    WriteFile(DriveC() / "net.CFG", "Net\r\n\tbind tcp\r\n");
    Profile profile("C:\\net.CFG");
    profile.Load();
    EXPECT_EQ(profile.GetString("net", "bind", ""), "tcp");
    profile.WriteString("net", "port", "80");
    profile.Save();
    EXPECT_EQ(ReadHostFile(DriveC() / "net.CFG"), "Net\r\n\tbind tcp\r\n\tport 80\r\n");
}

TEST_F(ProfileTest, NotLoadedWritesAndDeletesGoStraightToTheFile) {
    Profile profile("C:\\a.ini");
    EXPECT_TRUE(profile.WriteString("s", "k", "1"));
    EXPECT_TRUE(profile.WriteString("s", "j", "2"));
    profile.DeleteKey("s", std::string_view("k"));
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "[s]\r\nj=2\r\n");
    // A null key deletes the whole section; the file itself stays behind, empty.
    profile.DeleteKey("s", std::nullopt);
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "");
}

TEST_F(ProfileTest, FailedSaveKeepsTheOldFileAndWritesOneLogLine) {
    WriteFile(DriveC() / "a.ini", "[s]\r\nk=1\r\n");
    App().logFile = std::move(*platform::kernel::CrtFile::Open("C:\\setup.log", "wt"));
    Profile profile("C:\\a.ini");
    profile.Load();
    profile.WriteString("s", "k", "2");
    // Without write permission on the file the save fails with error 5, access denied. Load has to
    // come first so that there is a change in memory to save.
    fs::permissions(DriveC() / "a.ini", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    profile.Save();
    // The modified mark is cleared even though the save failed, and the failure shows only in the
    // log, not among the reports.
    EXPECT_FALSE(profile.IsModified());
    EXPECT_EQ(ReadHostFile(DriveC() / "a.ini"), "[s]\r\nk=1\r\n");
    App().logFile.reset();
    EXPECT_EQ(ReadHostFile(DriveC() / "setup.log"), "Unable to save profile C:\\a.ini (error 5)\r\n");
    EXPECT_EQ(Reports(), "");
}

TEST_F(ProfileTest, TableNamesAreExactAndOwnedProfilesAreReleased) {
    ProfileTable table;
    table.EnterBuiltIns();
    for (const char* name : {"winini", "systemini", "mvxinstini", "driversini", "instinfoini"}) {
        ASSERT_NE(table.Find(name), nullptr) << name;
        EXPECT_EQ(table.Find(name)->Path(), "%");
        EXPECT_FALSE(table.Find(name)->IsOwned());
    }
    // Unlike section and key names, table names are matched with their case.
    EXPECT_EQ(table.Find("WinIni"), nullptr);
    Profile& created = table.FindOrCreate("mine");
    EXPECT_EQ(created.Path(), "%");
    EXPECT_TRUE(created.IsOwned());
    EXPECT_EQ(&table.FindOrCreate("mine"), &created);
    EXPECT_EQ(&table.FindOrCreate("winini"), table.Find("winini"));
    // The reference taken above must not be used after this call, which drops the profiles the
    // table created and keeps the built-in ones.
    table.ReleaseOwned();
    EXPECT_EQ(table.Find("mine"), nullptr);
    EXPECT_NE(table.Find("winini"), nullptr);
}

}  // namespace
}  // namespace config
