// changes and undo through the real programs: a script's run recorded, shown, undone, and
// the command lines and machines they refuse.
#include "tests/tools/setup-machine/ToolRun.h"

#include <gtest/gtest.h>

namespace setup_machine_test {
namespace {

namespace fs = std::filesystem;
using e2e::RunResult;

class JournalVerbs : public ToolTest {};

TEST_F(JournalVerbs, CommandLinesTheyRefuse) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"changes", "x"},
                                                      {"changes", "0"},
                                                      {"changes", "1", "2"},
                                                      {"changes", "--force"},
                                                      {"undo", "--json"},
                                                      {"undo", "-1"}}) {
        const RunResult result = Tool(arguments);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments) << result.stdErr;
        EXPECT_NE(result.stdErr.find("usage:"), std::string::npos) << result.stdErr;
    }
}

TEST_F(JournalVerbs, AMachineWithoutAJournalHasNothingToShowOrUndo) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    for (const char* verb : {"changes", "undo"}) {
        const RunResult result = Tool({verb});
        EXPECT_EQ(result.exitCode, 1) << verb;
        EXPECT_EQ(result.stdErr, "setup-machine: the machine " + run_.MachineDir().string() +
                                     " has no change journal (" +
                                     (run_.MachineDir() / "journal" / "journal.db").string() + ")\n");
    }
}

TEST_F(JournalVerbs, AScriptRunIsShownAndUndoneAndANoJournalRunIsNotRecorded) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    run_.WriteScript(e2e::Lines({"mkdir 'C:\\App'", "regkey k hklm 'Software\\Made'", "regcreatekey k", "exit"}));
    const RunResult engine = run_.Run();
    ASSERT_EQ(engine.exitCode, 0) << engine.stdErr;

    RunResult changes = Tool({"changes"});
    ASSERT_EQ(changes.exitCode, 0) << changes.stdErr;
    EXPECT_TRUE(changes.stdOut.starts_with("Run 1: ")) << changes.stdOut;
    EXPECT_NE(changes.stdOut.find("Directories created:\n  C:\\App  (" + (run_.DriveC() / "App").string() + ")\n"),
              std::string::npos)
        << changes.stdOut;
    EXPECT_NE(changes.stdOut.find("Registry keys created:\n  HKEY_LOCAL_MACHINE\\Software\\Made\n"), std::string::npos)
        << changes.stdOut;

    ASSERT_EQ(run_.Run({"--no-journal"}).exitCode, 0);
    changes = Tool({"changes"});
    EXPECT_TRUE(changes.stdOut.starts_with("Run 1: ")) << "a run with --no-journal was recorded";

    const RunResult undo = Tool({"undo", "1"});
    EXPECT_EQ(undo.exitCode, 0) << undo.stdErr;
    EXPECT_FALSE(fs::exists(run_.DriveC() / "App"));
    EXPECT_EQ(Tool({"export-registry", "-", "HKEY_LOCAL_MACHINE\\Software\\Made"}).exitCode, 1);
    const std::string headline = Tool({"changes", "1"}).stdOut;
    EXPECT_TRUE(headline.ends_with(", undone)\nNo changes.\n")) << headline;
    EXPECT_EQ(Tool({"undo"}).stdErr, "setup-machine: there is no run to undo\n");
}

}  // namespace
}  // namespace setup_machine_test
