// changes and undo through the real programs: a script's run recorded, shown, undone, and
// the command lines and machines they refuse.
#include "tests/tools/setup-machine/ToolRun.h"

#include "tests/support/ProgramPaths.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace setup_machine_test {
namespace {

namespace fs = std::filesystem;
using e2e::RunResult;

// Exercises the changes, undo and runs verbs of setup-machine against engine runs that were really
// recorded, judging them by exit code, printed text and the files left on disk. A test makes a
// machine with init, lets the engine carry out a script, and then asks the tool to show or undo
// that run. The engine and the tool meet only in the directories that run_ names. Undo is checked
// by comparing snapshots of drive C and the names in dosdevices from before and after. The last
// two tests start two processes from threads to see that they take turns on one machine.
class JournalVerbs : public ToolTest {
protected:
    // The names in the machine's dosdevices.
    std::vector<std::string> DriveLinks() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(run_.MachineDir() / "dosdevices"))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order, so the names are sorted to let two
        // lists be compared with ==.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Compared with the whole stderr of two engines joined together, so the text must match to the
// last character, newline included.
constexpr const char* kWaitingLine = "setup-engine: waiting for another run on this machine to end\n";

TEST_F(JournalVerbs, CommandLinesTheyRefuse) {
    // The first row spells out its type because the element type of the list is deduced from it;
    // the bare braces after it could not supply one.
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
        // The command line is well formed here, so the exit code is 1 and not the 2 of a usage
        // error. The message must give the path of the journal it looked for.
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
    EXPECT_NE(changes.stdOut.find("Directories created:\n  C:\\App\n"), std::string::npos) << changes.stdOut;
    // With --host the same directory is named by its path on the host instead of as C:\App.
    const RunResult hostForm = Tool({"changes", "--host"});
    EXPECT_NE(hostForm.stdOut.find("Directories created:\n  " + (run_.DriveC() / "App").string() + "\n"),
              std::string::npos)
        << hostForm.stdOut;
    EXPECT_NE(changes.stdOut.find("Registry keys created:\n  HKEY_LOCAL_MACHINE\\Software\\Made\n"), std::string::npos)
        << changes.stdOut;

    // The same script runs again, this time unrecorded. Had it been recorded, the bare changes
    // below would be expected to open with a later run than 1.
    ASSERT_EQ(run_.Run({"--no-journal"}).exitCode, 0);
    changes = Tool({"changes"});
    EXPECT_TRUE(changes.stdOut.starts_with("Run 1: ")) << "a run with --no-journal was recorded";

    const RunResult undo = Tool({"undo", "1"});
    EXPECT_EQ(undo.exitCode, 0) << undo.stdErr;
    EXPECT_FALSE(fs::exists(run_.DriveC() / "App"));
    // Exit code 1 from the export means that the key is gone; the directory check above covers
    // only the file side of the undo.
    EXPECT_EQ(Tool({"export-registry", "-", "HKEY_LOCAL_MACHINE\\Software\\Made"}).exitCode, 1);
    // What the undone run had changed stays on record.
    const std::string undone = Tool({"changes", "1"}).stdOut;
    EXPECT_NE(undone.find(", undone)\nUndone; the run had changed:\n"), std::string::npos) << undone;
    EXPECT_NE(undone.find("Directories created:\n  C:\\App\n"), std::string::npos) << undone;
    EXPECT_NE(undone.find("Registry keys created:\n  HKEY_LOCAL_MACHINE\\Software\\Made\n"), std::string::npos)
        << undone;
    const RunResult runs = Tool({"runs"});
    EXPECT_EQ(runs.exitCode, 0) << runs.stdErr;
    // The start time cannot be known in advance, so only the first two digits of the year are
    // fixed, and the ends_with below checks the columns after the time.
    EXPECT_TRUE(runs.stdOut.starts_with("run  started                  exit  undone  script\n  1  20")) << runs.stdOut;
    EXPECT_TRUE(runs.stdOut.ends_with(" UTC     0  yes     setup.dat\n")) << runs.stdOut;
    // Run 1 is already undone and the second run left no record, so an undo without a number finds
    // no candidate.
    EXPECT_EQ(Tool({"undo"}).stdErr, "setup-machine: there is no run to undo\n");
}

// Undoing every run also takes away the drive links the runs wrote.
TEST_F(JournalVerbs, UndoingEveryRunLeavesTheMachineAsInitMadeIt) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    const test_support::Tree initial = test_support::SnapshotTree(run_.DriveC());
    const std::vector<std::string> initialLinks = DriveLinks();
    const fs::path share = run_.Root() / "share";
    fs::create_directories(share);
    run_.WriteScript(e2e::Lines({"mkdir 'C:\\App'", "mkdir 'E:\\Shared'", "exit"}));
    // Only this run is given drive E:. The run after it has no --drive option, though its script
    // names E: as well.
    ASSERT_EQ(run_.Run({"--drive=E:" + share.string()}).exitCode, 0);
    ASSERT_EQ(run_.Run().exitCode, 0);
    // Guards the comparison at the end: if the runs had added no link, finding the initial links
    // again would prove nothing.
    ASSERT_NE(DriveLinks(), initialLinks);

    for (int run = 0; run < 2; ++run) {
        const RunResult undo = Tool({"undo"});
        ASSERT_EQ(undo.exitCode, 0) << undo.stdErr;
    }
    EXPECT_EQ(DriveLinks(), initialLinks);
    EXPECT_EQ(test_support::SnapshotTree(run_.DriveC()), initial);
    // The share lies outside drive C, so the snapshot cannot see it. The directory that the script
    // made through E: must have been removed there too.
    EXPECT_TRUE(fs::is_empty(share));
}

// The second of two undos started together waits for the first and then finds nothing to undo.
TEST_F(JournalVerbs, TwoUndosAtOnceUndoTheRunOnce) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    std::vector<std::string> lines;
    // Each element holds three script lines: the command, the text x, and the two dots that end
    // the text. The 300 files give the undo enough work for the two processes to overlap.
    for (int i = 0; i < 300; ++i) lines.push_back("writefile 'C:\\f" + std::to_string(i) + ".txt' 'wb'\nx\n..");
    lines.push_back("exit");
    run_.WriteScript(e2e::Lines(lines));
    ASSERT_EQ(run_.Run().exitCode, 0);

    RunResult results[2];
    std::thread other([&] {
        // Each process gets a directory of its own to run with, since both are active at once.
        // Each thread also writes only its own element of results, which is read after the join.
        fs::create_directories(run_.Root() / "second");
        results[1] = RunTool(run_.Root() / "second", {run_.MachineDir().string(), "undo"});
    });
    fs::create_directories(run_.Root() / "first");
    results[0] = RunTool(run_.Root() / "first", {run_.MachineDir().string(), "undo"});
    other.join();
    // Either process may win. Sorting by exit code puts the successful undo (0) first and the
    // refused one (1) second, whichever thread started it.
    std::sort(std::begin(results), std::end(results),
              [](const RunResult& a, const RunResult& b) { return a.exitCode < b.exitCode; });
    EXPECT_EQ(results[0].exitCode, 0) << results[0].stdErr;
    EXPECT_TRUE(results[0].stdOut.starts_with("Undid Run 1: ")) << results[0].stdOut;
    EXPECT_EQ(results[1].exitCode, 1);
    // Only the end is compared, which leaves room for output printed before the refusal, such as a
    // notice about waiting.
    EXPECT_TRUE(results[1].stdErr.ends_with("setup-machine: there is no run to undo\n")) << results[1].stdErr;
    EXPECT_FALSE(fs::exists(run_.DriveC() / "f0.txt"));
}

// Runs on one machine are recorded one after the other: the engine started second waits, so
// each run's record of the shared file starts where the other's ended, and undoing them newest
// first gets back to the machine before both.
TEST_F(JournalVerbs, TwoEnginesAtOnceAreRecordedOneAfterTheOther) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    const test_support::Tree initial = test_support::SnapshotTree(run_.DriveC());
    // Holds its run until the test lets it go (or 10 s have passed).
    run_.WriteMediaFile("hold.sh",
                        "#!/bin/sh\ni=0\nwhile [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n");
    // The script is started as a program through its #! line, which needs the execute bit; the add
    // option keeps the permissions already set.
    fs::permissions(run_.MediaDir() / "hold.sh", fs::perms::owner_all, fs::perm_options::add);
    run_.WriteScript(e2e::Lines({"writefile 'C:\\shared.txt' 'ab'", "%KEY%", "..", "spawn 'D:\\hold.sh'", "exit"}));
    const std::vector<std::string> common = {"--machine=" + run_.MachineDir().string(),
                                             "--media=" + run_.MediaDir().string(), "--ui=headless"};
    RunResult results[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        // i is captured by value because the loop changes it while the thread may still be
        // starting. The rest is captured by reference and outlives the threads, which are joined
        // below.
        threads[i] = std::thread([&, i] {
            std::vector<std::string> arguments = common;
            arguments.push_back(i == 0 ? "/KEY:one" : "/KEY:two");
            const fs::path output = run_.Root() / ("engine" + std::to_string(i));
            fs::create_directories(output);
            results[i] = e2e::RunProgram(test_support::EnginePath(), arguments, {.outputDirectory = output});
        });
    }
    // Gives both engines time to start, so that one holds its run while the other reaches the
    // wait. It has to stay well under the 10 s after which hold.sh gives up by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    e2e::WriteHostFile(run_.MediaDir() / "go", "");
    // Both threads are joined before the first ASSERT, which returns from the test on failure;
    // destroying a thread that is still joinable would end the whole program.
    for (std::thread& thread : threads) thread.join();
    for (const RunResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(results[0].stdErr + results[1].stdErr, kWaitingLine) << "one engine waits for the other, once";
    const std::string shared = e2e::ReadHostFile(run_.DriveC() / "shared.txt");
    // The order of the two runs is open, but both lines must be there whole.
    EXPECT_TRUE(shared == "one\ntwo\n" || shared == "two\none\n") << shared;

    for (int run = 0; run < 2; ++run) {
        const RunResult undo = Tool({"undo"});
        ASSERT_EQ(undo.exitCode, 0) << undo.stdErr;
    }
    EXPECT_EQ(test_support::SnapshotTree(run_.DriveC()), initial);
}

}  // namespace
}  // namespace setup_machine_test
