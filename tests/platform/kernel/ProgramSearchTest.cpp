// The program search: the order of the directories and the default extension.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/Environment.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/ProgramSearch.h"
#include "platform/kernel/System.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// A machine whose current directory is C:\WORK.
class ProgramSearchTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        fs::create_directories(C("WORK"));
        // Keeps the current directory apart from D:\, where the module lies, and from the Windows
        // directories, so that each place in the search can be told from the others.
        ASSERT_EQ(SetCurrentDirectory("C:\\WORK"), ERROR_SUCCESS);
    }
};

TEST_F(ProgramSearchTest, SearchOrderIsOwnDirectoryCurrentSystemWindowsThenPath) {
    fs::create_directories(C("BIN"));
    // The first entry does not exist and must be passed over without ending the search.
    SetEnvironmentVariable("PATH", "C:\\NOWHERE;C:\\BIN");
    const std::vector<std::pair<fs::path, std::string>> places = {
        {D("tool.exe"), "D:\\tool.exe"},
        {C("WORK/tool.exe"), "C:\\WORK\\tool.exe"},
        {C("windows/system/tool.exe"), GetSystemDirectory() + "\\tool.exe"},
        {C("windows/tool.exe"), GetWindowsDirectory() + "\\tool.exe"},
        {C("BIN/tool.exe"), "C:\\BIN\\tool.exe"}};
    for (const auto& [host, windows] : places) WriteHostFile(host, "MZ");
    // A directory of the name does not count.
    fs::create_directories(C("WORK/other.exe"));
    WriteHostFile(C("BIN/other.exe"), "MZ");
    EXPECT_EQ(*FindProgram("other"), "C:\\BIN\\other.exe");
    // All five directories hold the program at first. The one found is removed at the end of a
    // round, so the next round has to find the following place in the order.
    for (const auto& [host, windows] : places) {
        auto found = FindProgram("TOOL");
        ASSERT_TRUE(found) << windows;
        // The program was asked for as TOOL and stored as tool.exe, so case is left out of the
        // comparison.
        EXPECT_TRUE(EqualsIgnoreCase(*found, windows)) << *found << " instead of " << windows;
        fs::remove(host);
    }
    EXPECT_EQ(FindProgram("tool").Error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProgramSearchTest, ExeIsAddedOnlyWithoutExtensionAndANamedDirectoryIsNotSearched) {
    WriteHostFile(C("windows/tool.com"), "MZ");
    WriteHostFile(C("windows/tool.exe"), "MZ");
    WriteHostFile(C("WORK/readme"), "text");
    EXPECT_EQ(*FindProgram("tool.com"), "C:\\WINDOWS\\tool.com");
    EXPECT_EQ(*FindProgram("tool"), "C:\\WINDOWS\\tool.exe");
    // The file exists in the current directory, but a name without an extension is sought as
    // "readme.exe".
    EXPECT_EQ(FindProgram("readme").Error(), ERROR_FILE_NOT_FOUND);
    // A trailing dot stands for an empty extension: nothing is added, and the dot is missing from
    // the result.
    EXPECT_EQ(*FindProgram("readme."), "C:\\WORK\\readme");
    // C:\WINDOWS holds a tool.exe, yet a name with a directory is looked up there and nowhere
    // else.
    EXPECT_EQ(FindProgram("C:\\tool").Error(), ERROR_FILE_NOT_FOUND);
    // The relative path starts from C:\WORK. The result keeps the case of the request, not that of
    // the file.
    EXPECT_EQ(*FindProgram("..\\WINDOWS\\TOOL"), "C:\\WINDOWS\\TOOL.exe");
}

}  // namespace
}  // namespace platform::kernel::test
