// Names of the machine as Wine keeps them: UTF-8 on the host, 8.3 aliases, new names in big
// directories, and names another program adds while a run holds the directory.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/PathResolution.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using NameLookupTest = MachineFixture;

// Checks how a Windows name in code page 1252 is matched to a host name and read back. This first
// test calls the two conversions directly and needs no machine. The others work in C: of the
// fixture's machine, where entries are made either through FileReplacement::Replace or straight on
// the host with WriteHostFile, as another program would. They are then looked up by
// ResolveExisting, File::Create or FindHandle, and the host directory is read to see which
// spelling was really used.
TEST(HostNames, MapCodePage1252ToUtf8AndBack) {
    const struct {
        std::string windows;
        std::string host;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xe9.dll", "caf\xc3\xa9.dll"},
        {"\x80uro", "\xe2\x82\xacuro"},  // the euro sign lies outside Latin-1
        {"\xc4\xd6\xdc", "\xc3\x84\xc3\x96\xc3\x9c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostNameOf(c.windows), c.host) << c.windows;
        bool exact = false;
        // The flag starts false here and true in the last case below, so each expected value must
        // have been written by the call.
        EXPECT_EQ(WindowsNameOf(c.host, &exact), c.windows) << c.host;
        EXPECT_TRUE(exact) << c.host;
    }
    // A name an earlier engine wrote byte for byte is not UTF-8: it reads back as it was.
    EXPECT_EQ(WindowsNameOf("caf\xe9.dll"), "caf\xe9.dll");
    // A character the code page lacks has no Windows name of its own.
    bool exact = true;
    (void)WindowsNameOf("\xe6\x97\xa5.txt", &exact);
    EXPECT_FALSE(exact);
}

TEST_F(NameLookupTest, NewNamesAreUtf8OnTheHostAndFoundAgain) {
    ASSERT_EQ(CreateDirectory("C:\\APP"), ERROR_SUCCESS);
    ASSERT_EQ(FileReplacement::Replace("C:\\APP\\caf\xe9.dll", "new"), ERROR_SUCCESS);
    // The single byte E9 becomes the two bytes C3 A9 on the host, and the check after this one
    // makes sure no entry with the raw byte exists.
    EXPECT_EQ(ReadHostFile(C("APP/caf\xc3\xa9.dll")), "new");
    EXPECT_FALSE(fs::exists(C("APP/caf\xe9.dll")));
    // Only the ASCII letters change case here; the accented byte is given exactly as it was
    // stored.
    auto resolved = ResolveExisting("C:\\app\\CAF\xe9.DLL");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->host, C("APP/caf\xc3\xa9.dll"));

    FindHandle find;
    FindData data;
    ASSERT_EQ(find.FindFirst("C:\\APP\\*.dll", data), ERROR_SUCCESS);
    EXPECT_EQ(data.fileName, "caf\xe9.dll");
}

TEST_F(NameLookupTest, AFileAWineProgramMadeIsTheDestination) {
    fs::create_directories(C("APP"));
    WriteHostFile(C("APP/caf\xc3\xa9.dll"), "old");
    ASSERT_EQ(FileReplacement::Replace("C:\\APP\\caf\xe9.dll", "new"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("APP/caf\xc3\xa9.dll")), "new");
    // One entry means the write went to the existing file and left neither a second spelling nor a
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(C("APP")), fs::directory_iterator()), 1);
}

TEST_F(NameLookupTest, NamesOfEarlierMachinesAreStillFoundAndReadAsCodePage1252) {
    fs::create_directories(C("APP"));
    WriteHostFile(C("APP/caf\xe9.dll"), "legacy");
    // C9 is the capital of E9 in code page 1252. The other letters differ only in ASCII case, so
    // the accented one alone prevents the match.
    auto file = File::Create("C:\\APP\\CAF\xc9.DLL", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(file) << "case of accented letters is not folded, as the system does not fold it";
    auto exact = ResolveExisting("C:\\APP\\caf\xe9.dll");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->host, C("APP/caf\xe9.dll"));
    // The existing raw-byte name must be the destination, even though a new file of this name
    // would be written as UTF-8.
    ASSERT_EQ(FileReplacement::Replace("C:\\app\\caf\xe9.dll", "replaced"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("APP/caf\xe9.dll")), "replaced");

    FindHandle find;
    FindData data;
    ASSERT_EQ(find.FindFirst("C:\\APP\\caf*", data), ERROR_SUCCESS);
    EXPECT_EQ(data.fileName, "caf\xe9.dll");
}

TEST_F(NameLookupTest, ShortNamesAreUsableWherePathsAre) {
    fs::create_directories(C("Program Files/Long Application"));
    WriteHostFile(C("Program Files/Long Application/Read Me First.txt"), "hello");

    auto shortPath = GetShortPathName("C:\\Program Files\\Long Application\\Read Me First.txt");
    ASSERT_TRUE(shortPath);
    // Each alias takes the first six characters without blanks, in capitals, and adds ~1: "Read Me
    // First.txt" gives README~1.TXT.
    EXPECT_EQ(*shortPath, "C:\\PROGRA~1\\LONGAP~1\\README~1.TXT");

    auto resolved = ResolveExisting(*shortPath);
    ASSERT_TRUE(resolved) << resolved.Error();
    EXPECT_EQ(resolved->host, C("Program Files/Long Application/Read Me First.txt"));
    auto attributes = GetFileAttributes("c:\\progra~1\\longap~1");
    ASSERT_TRUE(attributes);
    EXPECT_NE(*attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Writing through the alias must change the long-named file, not create one called
    // README~1.TXT.
    ASSERT_EQ(FileReplacement::Replace("C:\\PROGRA~1\\LONGAP~1\\README~1.TXT", "changed"), ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("Program Files/Long Application/Read Me First.txt")), "changed");

    FindHandle find;
    FindData data;
    // A search for an alias without wildcards finds the entry and reports both of its names.
    ASSERT_EQ(find.FindFirst("C:\\PROGRA~1", data), ERROR_SUCCESS);
    EXPECT_EQ(data.fileName, "Program Files");
    EXPECT_EQ(data.alternateFileName, "PROGRA~1");
}

TEST_F(NameLookupTest, ANameAnotherProgramAddsIsSeenInADirectoryAlreadyLookedAt) {
    fs::create_directories(C("APP"));
    ASSERT_EQ(FileReplacement::Replace("C:\\APP\\first.txt", "1"), ERROR_SUCCESS);
    // This failed lookup makes the engine look through APP before the other program adds its file.
    // A remembered list of names that was not refreshed would make the next lookup fail too.
    EXPECT_FALSE(ResolveExisting("C:\\APP\\OTHER.TXT"));
    WriteHostFile(C("APP/other.txt"), "from another program");
    auto resolved = ResolveExisting("C:\\APP\\OTHER.TXT");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->host, C("APP/other.txt"));
    fs::remove(C("APP/other.txt"));
    // A removal from outside has to be noticed in the same way as an addition.
    EXPECT_EQ(ResolveExisting("C:\\APP\\OTHER.TXT").Error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NameLookupTest, ManyNewNamesInOneDirectoryKeepTheirCase) {
    fs::create_directories(C("BIG"));
    for (int i = 0; i < 300; ++i) {
        const std::string name = "C:\\BIG\\File" + std::to_string(i) + ".Dat";
        ASSERT_EQ(FileReplacement::Replace(name, std::to_string(i)), ERROR_SUCCESS) << name;
    }
    // Steps of 37 sample nine names, from File0 to File296, each asked for in capitals so that an
    // exact match cannot answer.
    for (int i = 0; i < 300; i += 37) {
        auto resolved = ResolveExisting("C:\\big\\FILE" + std::to_string(i) + ".DAT");
        ASSERT_TRUE(resolved) << i;
        EXPECT_EQ(resolved->host, C("BIG/File" + std::to_string(i) + ".Dat"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(C("BIG")), fs::directory_iterator()), 300);
}

}  // namespace
}  // namespace platform::kernel::test
