// Program Manager commands carried out on the Start Menu's Programs folder.
#include "tests/support/MachineFixture.h"
#include "tests/support/ShellTestSupport.h"

#include "platform/shell/ProgramManager.h"

namespace platform::shell::test {
namespace {

namespace fs = std::filesystem;

// Executes Program Manager command strings on a test machine and checks the folders and .lnk files
// that result under the Programs folder. CreateGroup and ShowGroup choose the current group, on
// which the item commands then work, so their order matters within a string and from one Execute
// call to the next. Failing commands come back as report texts, which most tests expect to be
// none. Links are read back through LnkInfo or straight from their bytes.
class ProgramManagerTest : public kernel::test::MachineFixture {
protected:
    // The host path behind the machine's folder; without an argument it is the folder itself.
    fs::path Programs(const std::string& relative = "") const { return C("windows/Start Menu/Programs") / relative; }

    // Carries out the text and expects it to be ignored nowhere.
    void ExecuteClean(const std::string& text) {
        EXPECT_EQ(progman_.Execute(text), std::vector<std::string>{}) << text;
    }

    // New for each test, so no current group is carried over from another one.
    ProgramManager progman_;
};

TEST_F(ProgramManagerTest, InstallScriptOfThePeriodMakesAFolderWithLinks) {
    fs::create_directories(C("MV"));
    WriteHostFile(C("MV/MVCLIENT.EXE"), "MZ");
    ExecuteClean("[CreateGroup(Morvane Network)][ShowGroup(Morvane Network,1)]");
    // The group stays current from one execute string (one conversation) to the next.
    ExecuteClean("[AddItem(C:\\MV\\MVCLIENT.EXE,Morvane Client)]");
    // Without a name, the item takes that of its program less the extension, here README. The file
    // was never created, so a link's target need not exist.
    ExecuteClean("[AddItem(C:\\MV\\README.TXT)]");

    EXPECT_TRUE(fs::is_directory(Programs("Morvane Network")));
    EXPECT_EQ(LnkInfo(Programs("Morvane Network/Morvane Client.lnk"))["Local path"], "C:\\MV\\MVCLIENT.EXE");
    EXPECT_EQ(LnkInfo(Programs("Morvane Network/README.lnk"))["Local path"], "C:\\MV\\README.TXT");
}

TEST_F(ProgramManagerTest, AddItemCarriesEveryOptionalField) {
    fs::create_directories(C("Program Files/MV"));
    WriteHostFile(C("Program Files/MV/MV.EXE"), "MZ");
    // Quotes keep the comma inside the group name. The first AddItem field mixes a quoted program
    // with quoted arguments, and the split between them happens after the commands are parsed.
    ExecuteClean(
        "[CreateGroup(\"Morvane, Inc.\")]"
        "[AddItem(\"C:\\Program Files\\MV\\MV.EXE\" /cfg \"a b\",Client,C:\\MV\\MV.ICO,2,10,20,C:\\MV,1601,1)]");
    // The system drops the trailing dot of a folder name.
    const fs::path link = Programs("Morvane, Inc/Client.lnk");
    auto info = LnkInfo(link);
    EXPECT_EQ(info["Local path"], "C:\\Program Files\\MV\\MV.EXE");
    EXPECT_EQ(info["Command line arguments"], "/cfg \"a b\"");
    EXPECT_EQ(info["Working directory"], "C:\\MV");
    EXPECT_EQ(info["Icon location"], "C:\\MV\\MV.ICO");
    EXPECT_EQ(info["Icon index"], "2");
    const std::string bytes = ReadHostFile(link);
    // The last field, 1, asks for a minimized start and becomes show command 7; the 1601 before it
    // is the hot key, stored unchanged.
    EXPECT_EQ(ShowCommandOf(bytes), 7u);  // SW_SHOWMINNOACTIVE
    EXPECT_EQ(Read16(bytes, 64), 1601u);
}

struct SplitCase {
    const char* name;
    const char* commandLine;
    // The expected name of the link, without its extension.
    const char* link;
    const char* target;
    const char* arguments;
};

// The base is already a test fixture, so only the parameter interface is added to it.
class ItemCommandLine : public ProgramManagerTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ItemCommandLine, SplitsIntoProgramAndArguments) {
    fs::create_directories(C("Program Files/MV"));
    // The split depends on which files exist, so these two are made before any command runs.
    WriteHostFile(C("Program Files/MV/MV.EXE"), "MZ");
    WriteHostFile(C("windows/notepad.exe"), "MZ");
    ExecuteClean("[CreateGroup(G)]");
    // The added quotes make the command line a single argument; one with quotes of its own would
    // not fit in here.
    ExecuteClean(std::string("[AddItem(\"") + GetParam().commandLine + "\")]");
    auto info = LnkInfo(Programs(std::string("G/") + GetParam().link + ".lnk"));
    EXPECT_EQ(info["Local path"], GetParam().target);
    EXPECT_EQ(info["Command line arguments"], GetParam().arguments);
}

// In the first case a split at the first blank would give C:\Program; the existing MV.EXE moves it
// to the second blank. notepad has no directory or extension and is found in the Windows folder.
// SETUP.EXE exists nowhere, so the first blank decides.
INSTANTIATE_TEST_SUITE_P(Splits, ItemCommandLine,
                         ::testing::Values(SplitCase{"UnquotedPathWithBlanks", "C:\\Program Files\\MV\\MV.EXE /s", "MV",
                                                     "C:\\Program Files\\MV\\MV.EXE", "/s"},
                                           SplitCase{"FoundBySearch", "notepad C:\\MV\\README.TXT", "notepad",
                                                     "C:\\WINDOWS\\notepad.exe", "C:\\MV\\README.TXT"},
                                           SplitCase{"NotYetThereSplitsAtTheFirstBlank", "C:\\MV\\SETUP.EXE -u",
                                                     "SETUP", "C:\\MV\\SETUP.EXE", "-u"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramManagerTest, DeleteAndReplaceItemsAndGroups) {
    // A backslash in the group name makes nested folders.
    ExecuteClean("[CreateGroup(Morvane\\Tools)][AddItem(C:\\A.EXE,One)][AddItem(C:\\B.EXE,Two)]");
    ASSERT_TRUE(fs::exists(Programs("Morvane/Tools/One.lnk")));
    // Groups and items are found whatever their case. ReplaceItem makes room for the AddItem after
    // it, which is why Two ends up pointing to C.EXE.
    ExecuteClean("[ShowGroup(MORVANE\\tools,1)][DeleteItem(one)][ReplaceItem(Two)][AddItem(C:\\C.EXE,Two)]");
    EXPECT_FALSE(fs::exists(Programs("Morvane/Tools/One.lnk")));
    EXPECT_EQ(LnkInfo(Programs("Morvane/Tools/Two.lnk"))["Local path"], "C:\\C.EXE");

    // The group goes with what it holds; a link in it is removed, not followed.
    fs::create_directories(C("outside"));
    WriteHostFile(C("outside/keep.txt"), "keep");
    fs::create_directory_symlink(C("outside"), Programs("Morvane/Tools/link"));
    WriteHostFile(Programs("Morvane/readonly.lnk"), "x");
    // A file without write permission must not stop the deletion of the group.
    fs::permissions(Programs("Morvane/readonly.lnk"), fs::perms::owner_write, fs::perm_options::remove);
    ExecuteClean("[DeleteGroup(Morvane)]");
    EXPECT_FALSE(fs::exists(Programs("Morvane")));
    EXPECT_EQ(ReadHostFile(C("outside/keep.txt")), "keep");
    // The current group was Tools, inside the deleted Morvane, so no group is current any more.
    EXPECT_EQ(progman_.Execute("[AddItem(C:\\A.EXE)]"),
              std::vector<std::string>{"Program Manager ignored [AddItem(C:\\A.EXE)]: no current group"});
}

TEST_F(ProgramManagerTest, MalformedAndFailingCommandsAreReportedAndSkipped) {
    // Of the 15 commands 11 are reported, in the order given. CreateGroup(G), Reload,
    // ExitProgman(1) and the last AddItem pass without a report. Field numbers count from 1, so
    // the x in the AddItem with empty fields is field 4.
    const std::vector<std::string> reports = progman_.Execute(
        "[CreateGrup(X)][AddItem(C:\\A.EXE)][CreateGroup(..\\..\\SYSTEM)][CreateGroup(G)][DeleteItem(a,b)]"
        "[AddItem(C:\\A.EXE,bad\\name)][DeleteItem(none)][ShowGroup(Nope,1)][ShowGroup(G,max)]"
        "[AddItem(C:\\A.EXE,,,x)][AddItem(,Empty)][Reload][ExitProgman(1)][DeleteGroup(Nope)][AddItem(C:\\A.EXE,Ok)]");
    EXPECT_EQ(reports,
              (std::vector<std::string>{
                  "Program Manager ignored [CreateGrup(X)]: unknown command",
                  "Program Manager ignored [AddItem(C:\\A.EXE)]: no current group",
                  "Program Manager ignored [CreateGroup(..\\..\\SYSTEM)]: invalid group name \"..\\..\\SYSTEM\"",
                  "Program Manager ignored [DeleteItem(a,b)]: wrong number of arguments",
                  "Program Manager ignored [AddItem(C:\\A.EXE,bad\\name)]: invalid item name \"bad\\name\"",
                  "Program Manager ignored [DeleteItem(none)]: no item \"none\"",
                  "Program Manager ignored [ShowGroup(Nope,1)]: no group \"Nope\"",
                  "Program Manager ignored [ShowGroup(G,max)]: the show command is not a number",
                  "Program Manager ignored [AddItem(C:\\A.EXE,,,x)]: field 4 is not a number",
                  "Program Manager ignored [AddItem(,Empty)]: no command line",
                  "Program Manager ignored [DeleteGroup(Nope)]: no group \"Nope\""}));
    // G is still current after the failed ShowGroup and DeleteGroup, so the last item lands there.
    EXPECT_TRUE(fs::exists(Programs("G/Ok.lnk")));
    EXPECT_FALSE(fs::exists(C("windows/SYSTEM.lnk")));
}

}  // namespace
}  // namespace platform::shell::test
