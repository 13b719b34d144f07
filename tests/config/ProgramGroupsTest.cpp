// progman through the built setup-engine: groups and items on the machine's Start Menu,
// the debug output of what Program Manager ignored, and --no-progman.
#include "tests/support/ScriptCase.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using platform::shell::test::LnkInfo;

// Runs scripts of progman commands through the engine and checks what they leave on the machine:
// folders and link files below the Start Menu's Programs folder, and text on standard error. The
// run helper writes the script, starts the engine and requires a normal end, but leaves exit code
// and output to the test. Runs within one test share a machine, so a later run meets what an
// earlier one left.
class ProgmanCommand : public testing::Test {
protected:
    RunResult RunLines(const std::vector<std::string>& lines, const std::vector<std::string>& arguments = {}) {
        run_.WriteScript(Lines(lines));
        RunResult result = run_.Run(arguments);
        ExpectEndedNormally(result);
        return result;
    }
    fs::path Programs(const std::string& relative) const {
        return run_.DriveC() / "windows" / "Start Menu" / "Programs" / relative;
    }

    EngineRun run_;
};

TEST_F(ProgmanCommand, GroupsAndItemsBecomeFoldersAndLinks) {
    // AddItem names no group, so the order matters: the items go to the group made current before
    // them. progman puts brackets around its string, which is how the fourth line, closing and
    // reopening them in the middle, carries two commands.
    const RunResult result = RunLines({
        "progman 'CreateGroup(Morvane Network)'",
        "progman 'ShowGroup(Morvane Network,1)'",
        "progman 'AddItem(C:\\MV\\MVCLIENT.EXE,Morvane Client,C:\\MV\\MVCLIENT.EXE,0)'",
        "progman 'AddItem(\"C:\\MV\\MVSETUP.EXE /u\",\"Uninstall, Morvane\")][AddItem(C:\\MV\\README.TXT)'",
        "progman 'CreateGroup(Old)'",
        "progman 'DeleteGroup(Old)'",
        "exit",
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    auto client = LnkInfo(Programs("Morvane Network/Morvane Client.lnk"));
    EXPECT_EQ(client["Local path"], "C:\\MV\\MVCLIENT.EXE");
    EXPECT_EQ(client["Icon location"], "C:\\MV\\MVCLIENT.EXE");
    auto uninstall = LnkInfo(Programs("Morvane Network/Uninstall, Morvane.lnk"));
    // The quoted command line is split at the blank into target and arguments, and the quotes
    // around the item name keep its comma from ending the field.
    EXPECT_EQ(uninstall["Local path"], "C:\\MV\\MVSETUP.EXE");
    EXPECT_EQ(uninstall["Command line arguments"], "/u");
    // An item without a name takes the file's name without its extension.
    EXPECT_EQ(LnkInfo(Programs("Morvane Network/README.lnk"))["Local path"], "C:\\MV\\README.TXT");
    EXPECT_FALSE(fs::exists(Programs("Old")));
}

TEST_F(ProgmanCommand, WhatProgramManagerIgnoresGoesToTheDebugOutputOnly) {
    // AddItem stands before the only valid CreateGroup, so it finds no current group. The string
    // with its own brackets becomes doubly bracketed: the command ends at the first closing
    // bracket, and the second is left over as stray text.
    const std::vector<std::string> lines = {
        "progman ''", "progman '[CreateGroup(A)]'", "progman 'AddItem(C:\\A.EXE)'", "progman 'CreateGroup(B)'", "exit",
    };
    RunResult result = RunLines(lines);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");

    std::vector<std::string> debugLines = lines;
    // The same script again, now with each line echoed as it runs and the ignored commands
    // explained after it.
    debugLines.insert(debugLines.begin(), "debug 1");
    result = RunLines(debugLines);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr,
              "progman ''\r\n"
              "Program Manager ignored []: no command name\r\n"
              "progman '[CreateGroup(A)]'\r\n"
              "Program Manager ignored [[CreateGroup(A)]: no command name\r\n"
              "Program Manager ignored ]: text outside brackets\r\n"
              "progman 'AddItem(C:\\A.EXE)'\r\n"
              "Program Manager ignored [AddItem(C:\\A.EXE)]: no current group\r\n"
              "progman 'CreateGroup(B)'\r\n"
              "exit\r\n");
    EXPECT_FALSE(fs::exists(Programs("A")));
    EXPECT_TRUE(fs::is_directory(Programs("B")));
}

TEST_F(ProgmanCommand, WithoutProgramManagerTheScriptGoesOn) {
    const RunResult result =
        RunLines({"debug 1", "progman 'CreateGroup(Morvane)'", "debug 0", "exit"}, {"--no-progman"});
    EXPECT_EQ(result.exitCode, 0);
    // The line that turns debugging off is still echoed, the exit after it no longer. The failed
    // connection is reported but does not end the run.
    EXPECT_EQ(result.stdErr, "progman 'CreateGroup(Morvane)'\r\nDdeConnect to PROGMAN failed.\r\ndebug 0\r\n");
    EXPECT_FALSE(fs::exists(Programs("Morvane")));
}

TEST_F(ProgmanCommand, NeedsAString) {
    for (const char* line : {"progman", "progman CreateGroup", "progman 1"}) {
        const RunResult result = RunLines({line, "exit"});
        EXPECT_EQ(result.exitCode, 1) << line;
        EXPECT_EQ(result.stdErr, FatalLine(1, "Syntax error")) << line;
    }
}

}  // namespace
}  // namespace e2e
