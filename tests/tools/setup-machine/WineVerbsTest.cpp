// setup-machine wine-sync, wine-import and init --wine on real files.
#include "tests/tools/setup-machine/ToolRun.h"

#include <gtest/gtest.h>

namespace setup_machine_test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;
using e2e::RunResult;
using e2e::WriteHostFile;

class WineVerbs : public ToolTest {
protected:
    // The .reg files lie directly in the machine directory, beside registry.db's data, so a bare
    // file name is enough.
    fs::path Machine(const char* name) const { return run_.MachineDir() / name; }
};

// Follows one value in each direction: import-registry and wine-sync carry Dir to system.reg, then
// wine-import brings FromWine back, and the export shows both.
TEST_F(WineVerbs, InitWineWritesWinesFilesAndTheVerbsCarryChangesBothWays) {
    RunResult result = Tool({"init", "--wine"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"})
        EXPECT_EQ(ReadHostFile(Machine(name)).rfind("WINE REGISTRY Version 2\n", 0), 0u) << name;
    EXPECT_NE(ReadHostFile(Machine("system.reg")).find("\n#arch=win64\n"), std::string::npos);

    // Backslashes are escaped twice, for C++ and for the .reg format: the file holds C:\\MORVANE,
    // which means the value C:\MORVANE.
    WriteHostFile(run_.Root() / "client.reg",
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrin]\r\n\"Dir\"=\"C:\\\\MORVANE\"\r\n");
    ASSERT_EQ(Tool({"import-registry", (run_.Root() / "client.reg").string()}).exitCode, 0);
    result = Tool({"wine-sync"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // Only one file is written because the imported key belongs to HKEY_LOCAL_MACHINE, which Wine
    // keeps in system.reg.
    EXPECT_EQ(result.stdOut, "setup-machine: Wine's registry of \"" + run_.MachineDir().string() +
                                 "\" holds 2 keys (1 files written); registry.db took 0 changes from it\n");
    std::string system = ReadHostFile(Machine("system.reg"));
    // Wine's file ends lines with a bare newline, unlike the imported REGEDIT4 text, but doubles
    // backslashes in the same way.
    EXPECT_NE(system.find("\"Dir\"=\"C:\\\\MORVANE\"\n"), std::string::npos) << system;

    // A program under Wine adds a value, and its server saves the file.
    system.replace(system.find("\"Dir\"="), 0, "\"FromWine\"=dword:00000007\n");
    // The replace above covers zero characters, so it inserts FromWine before Dir and leaves the
    // rest of the file as it was.
    WriteHostFile(Machine("system.reg"), system);
    result = Tool({"wine-import"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // The counts are now reversed: no file written, one change taken. The value joined an existing
    // key, so there are still 2 keys.
    EXPECT_EQ(result.stdOut, "setup-machine: Wine's registry of \"" + run_.MachineDir().string() +
                                 "\" holds 2 keys (0 files written); registry.db took 1 changes from it\n");
    result = Tool({"export-registry", "-", "HKEY_LOCAL_MACHINE\\Software\\Tavrin"});
    // Dir is expected first although FromWine now stands before it in system.reg.
    EXPECT_EQ(result.stdOut,
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrin]\r\n\"Dir\"=\"C:\\\\MORVANE\"\r\n"
              "\"FromWine\"=dword:00000007\r\n\r\n");
}

// There is no init here: the first command to touch the directory has to take in the registry it
// finds.
TEST_F(WineVerbs, AnExistingPrefixIsImportedOnFirstUseAndABadFileIsNamed) {
    const std::string prefix =
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
        "[Software\\\\Wine] 1797394231\n#time=1dd8d136463e0a0\n\"Version\"=\"wine-8.0\"\n";
    WriteHostFile(Machine("system.reg"), prefix);
    fs::create_directories(run_.MachineDir() / "dosdevices");
    RunResult result = Tool({"export-registry", "-", "HKEY_LOCAL_MACHINE\\Software\\Wine"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdOut,
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine]\r\n\"Version\"=\"wine-8.0\"\r\n\r\n");
    // An export only reads, so the prefix's file must stay the same byte for byte.
    EXPECT_EQ(ReadHostFile(Machine("system.reg")), prefix);

    WriteHostFile(Machine("user.reg"), "WINE REGISTRY Version 2\n[Software]\nvalue without quotes\n");
    for (const char* verb : {"wine-sync", "wine-import"}) {
        result = Tool({verb});
        EXPECT_EQ(result.exitCode, 1) << verb;
        EXPECT_EQ(result.stdErr, "setup-machine: \"" + Machine("user.reg").string() +
                                     "\": line 3: not a key, a value, an option or a comment\n")
            << verb;
    }
}

TEST_F(WineVerbs, UsageErrors) {
    // Only the first element spells out its type; it fixes the type of the list, and the plain
    // braces after it convert to it.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"init", "--wine", "x"},
                                                      {"init", "--other"},
                                                      {"wine-sync", "x"},
                                                      {"wine-import", "x"}}) {
        const RunResult result = Tool(arguments);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.stdErr.find("usage:"), std::string::npos);
    }
    // Init without --wine leaves no system.reg. The command line is then valid but the work fails,
    // which gives exit code 1 and not the 2 of a usage error.
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    const RunResult result = Tool({"wine-import"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, "setup-machine: \"" + Machine("system.reg").string() + "\" does not exist\n");
}

}  // namespace
}  // namespace setup_machine_test
