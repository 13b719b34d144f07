// Saving shell links on the machine, read back by lnkinfo.
#include "tests/support/MachineFixture.h"
#include "tests/support/ShellTestSupport.h"

#include "platform/kernel/FileSystem.h"
#include "platform/shell/ShellLink.h"

#include <algorithm>
#include <fstream>

namespace platform::shell::test {
namespace {

namespace fs = std::filesystem;
using kernel::test::MachineFixture;

using ShellLinkTest = MachineFixture;

// Saves links through ShellLink on a test machine and reads them back with the external lnkinfo,
// so that a second reader judges the format. Where lnkinfo doesn't help, the tests look at the
// bytes themselves. The error cases check the code that Save returns and that the disk stays as it
// was.
TEST_F(ShellLinkTest, LnkinfoReadsEveryFieldTheEngineWrites) {
    fs::create_directories(C("MV"));
    WriteHostFile(C("MV/APP.EXE"), std::string(1234, 'x'));
    // The volume label in the link comes from this file in the drive's root, and the file size
    // from the 1234 bytes written above.
    std::ofstream(C(".windows-label")) << "SYSTEM\n";
    ShellLink link;
    link.SetPath("c:\\mv\\.\\APP.EXE");
    link.SetArguments("/config \"C:\\MV\\my file.cfg\"");
    link.SetWorkingDirectory("C:\\MV");
    link.SetDescription("Morvane Network Client");
    link.SetIconLocation("C:\\MV\\APP.ICO", 2);
    link.SetShowCmd(3);
    ASSERT_EQ(link.Save("C:\\Morvane.lnk"), kernel::ERROR_SUCCESS);

    auto info = LnkInfo(C("Morvane.lnk"));
    // The drive letter is made a capital and the "." part dropped, but mv keeps the case it was
    // given in, although the directory is MV.
    EXPECT_EQ(info["Local path"], "C:\\mv\\APP.EXE");
    EXPECT_EQ(info["Command line arguments"], "/config \"C:\\MV\\my file.cfg\"");
    EXPECT_EQ(info["Working directory"], "C:\\MV");
    EXPECT_EQ(info["Description"], "Morvane Network Client");
    EXPECT_EQ(info["Icon location"], "C:\\MV\\APP.ICO");
    EXPECT_EQ(info["Icon index"], "2");
    EXPECT_EQ(info["Volume label"], "SYSTEM");
    EXPECT_EQ(info["Drive type"], "Fixed (3)");
    EXPECT_EQ(info["File size"], "1234 bytes");
    // lnkinfo 20181227 shows the file size as "Show Window value", so the show command
    // is read at its published offset.
    EXPECT_EQ(ShowCommandOf(ReadHostFile(C("Morvane.lnk"))), 3u);
}

TEST_F(ShellLinkTest, LnkinfoReadsTextBeyondAscii) {
    ShellLink link;
    link.SetPath("C:\\Caf\xC3\xA9\\\xC3\xBC.exe");
    // The path is UTF-8 and this text is not, yet both come back from lnkinfo as UTF-8.
    link.SetDescription("Men\xFC");  // code page 1252
    ASSERT_EQ(link.Save("C:\\cafe.lnk"), kernel::ERROR_SUCCESS);
    auto info = LnkInfo(C("cafe.lnk"));
    EXPECT_EQ(info["Local path"], "C:\\Caf\xC3\xA9\\\xC3\xBC.exe");
    EXPECT_EQ(info["Description"], "Men\xC3\xBC");
}

TEST_F(ShellLinkTest, DefaultsAreANormalWindowAndNoStrings) {
    ShellLink link;
    link.SetPath("APP.EXE");
    ASSERT_EQ(link.Save("C:\\plain.lnk"), kernel::ERROR_SUCCESS);
    const std::string bytes = ReadHostFile(C("plain.lnk"));
    EXPECT_EQ(ShowCommandOf(bytes), 1u);
    // The same two flags as in any link without strings; each optional string would add a bit.
    EXPECT_EQ(LinkFlagsOf(bytes), 0x82u);
    // A relative target is made full against the current directory, D:\ at start.
    EXPECT_EQ(LnkInfo(C("plain.lnk"))["Local path"], "D:\\APP.EXE");
}

TEST_F(ShellLinkTest, ReplacesAnExistingLinkWholeAndLeavesNothingElse) {
    // Longer than the new link, so a mere overwrite from the start would leave old bytes at the
    // end.
    WriteHostFile(C("old.lnk"), std::string(4096, 'o'));
    ShellLink link;
    link.SetPath("C:\\A.EXE");
    // The name differs in case only and must hit the existing old.lnk, not make a second file.
    ASSERT_EQ(link.Save("C:\\OLD.LNK"), kernel::ERROR_SUCCESS);
    EXPECT_EQ(LnkInfo(C("old.lnk"))["Local path"], "C:\\A.EXE");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(C())) names.push_back(entry.path().filename().string());
    // The directory is listed in no fixed order. The full list would also show a temporary file
    // left behind by the save; windows belongs to the fixture.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.lnk", "windows"}));
}

struct SaveErrorCase {
    const char* name;
    std::string target;
    std::string link;
    kernel::WinError error;
};

class ShellLinkSaveError : public MachineFixture, public ::testing::WithParamInterface<SaveErrorCase> {};

TEST_P(ShellLinkSaveError, FailsWithoutWritingAnything) {
    // Made for all cases, though only LinkIsADirectory saves to it.
    fs::create_directories(C("dir.lnk"));
    ShellLink link;
    link.SetPath(GetParam().target);
    EXPECT_EQ(link.Save(GetParam().link), GetParam().error);
    // Save must not create the missing parent directory, nor put anything into the directory that
    // has the link's name.
    EXPECT_FALSE(fs::exists(C("missing")));
    EXPECT_TRUE(fs::is_empty(C("dir.lnk")));
}

// Two cases fail because of the target alone; their link path would do. The long path has 3 + 253
// + 4 = 260 characters, one more than MAX_PATH allows beside the terminating null.
INSTANTIATE_TEST_SUITE_P(
    Errors, ShellLinkSaveError,
    ::testing::Values(
        SaveErrorCase{"MissingDirectory", "C:\\A.EXE", "C:\\missing\\a.lnk", kernel::ERROR_PATH_NOT_FOUND},
        SaveErrorCase{"LinkIsADirectory", "C:\\A.EXE", "C:\\dir.lnk", kernel::ERROR_ACCESS_DENIED},
        SaveErrorCase{"NetworkTarget", "\\\\server\\share\\a.exe", "C:\\a.lnk", kernel::ERROR_BAD_NETPATH},
        SaveErrorCase{"InvalidTarget", "C:\\a|b.exe", "C:\\a.lnk", kernel::ERROR_INVALID_NAME},
        SaveErrorCase{"LinkPathTooLong", "C:\\A.EXE", "C:\\" + std::string(253, 'l') + ".lnk",
                      kernel::ERROR_FILENAME_EXCED_RANGE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::shell::test
