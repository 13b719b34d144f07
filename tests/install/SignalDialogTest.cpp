// A signal while a dialog or a message box of the window waits for the user: the run ends
// through the shut-down with exit code 1, its log whole and its run in the journal ended.
#include "SlowFile.h"
#include "tests/support/EngineRun.h"
#include "tests/support/ProgramPaths.h"

#include "platform/journal/JournalDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::EngineRun;

// Long enough for the window and the dialog to be up; a signal that came earlier still
// has to end the run the same way, so a slow machine makes a weaker row, not a false one.
constexpr int kSignalAfterMilliseconds = 1500;

struct SignalRow {
    const char* name;
    // The lines after the log's first line; the dialog waits on the last but one.
    std::vector<std::string> lines;
    // Files of the media: name, content; "slow" makes a file on a slow medium, whose reads
    // go on only while the test runs.
    std::vector<std::pair<std::string, std::string>> media;
    int signal;
    // What the log holds at the end, after "before".
    std::string logAfter = {};
};

void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

const std::vector<SignalRow>& Rows() {
    static const std::vector<SignalRow> rows = {
        {"Welcome", {"dialog 'TextDialog' 'WELCOME' text 'Welcome'", "exit", ":text", "Hello.", ".."}, {}, SIGTERM},
        {"Options",
         {"set DST 'C:\\APPS'", "set VOL_NAME 'MINI'", "dialog 'DestinationDirectories' 'MINI_INSTALL_OPTIONS'",
          "exit"},
         {{"instinfo.ini",
           "[MINI.opts]\nCORE=Core,0,yes\nTOOLS=Tools,1,yes\nGUIDE=Guide,1,no\nSAMPLES=Samples,1,no\n"}},
         SIGINT},
        {"Confirmation", {"set DST 'C:\\APPS'", "dialog 'ConfirmDestination' 'CONFIRM_DEST'", "exit"}, {}, SIGHUP},
        {"MessageBox", {"message 36 'Go on?' 'Question'", "exit"}, {}, SIGTERM},
        {"CopyFiles", {"copy 'slow.bin' 'C:\\App\\'", "docopies", "exit"}, {{"slow.bin", "slow"}}, SIGTERM},
        {"SourceDisk",
         {"set SRC 'D:\\'", "copy 'one.txt' 'C:\\App\\'", "copy 'two.txt' 'C:\\App\\'", "docopies", "exit"},
         {{"one.txt", "one"}, {"instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n"}},
         SIGINT,
         "Copied D:\\one.txt to C:\\App\\one.txt (3 bytes)\r\n"},
        {"SourceDiskTerm",
         {"set SRC 'D:\\'", "copy 'two.txt' 'C:\\App\\'", "docopies", "exit"},
         {{"instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n"}},
         SIGTERM},
        {"SourceDiskHangup",
         {"set SRC 'D:\\'", "copy 'two.txt' 'C:\\App\\'", "docopies", "exit"},
         {{"instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n"}},
         SIGHUP},
    };
    return rows;
}

class SignalAtDialog : public ::testing::TestWithParam<SignalRow> {};

TEST_P(SignalAtDialog, EndsWithOneLogWholeAndTheRunEnded) {
    const SignalRow& row = GetParam();
    EngineRun run;
    std::vector<std::string> lines = {"logfile 'C:\\setup.log' 'w'", "log 'before'"};
    lines.insert(lines.end(), row.lines.begin(), row.lines.end());
    run.WriteScript(e2e::Lines(lines));
    std::vector<std::unique_ptr<SlowFile>> slowFiles;
    for (const auto& [name, content] : row.media) {
        if (content != "slow") {
            run.WriteMediaFile(name, content);
            continue;
        }
        if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
        // Each read of a slice waits half a second: the copy is still on when the signal comes.
        slowFiles.push_back(
            std::make_unique<SlowFile>(run.MediaDir() / name, 16 * 1024 * 1024, std::chrono::milliseconds(500)));
    }
    const e2e::RunResult result =
        e2e::RunProgram(test_support::EnginePath(),
                        {"--machine=" + run.MachineDir().string(), "--media=" + run.MediaDir().string(), "--ui=gui"},
                        {.outputDirectory = run.Root(),
                         .environment = {"QT_QPA_PLATFORM=offscreen"},
                         .signalAfterMilliseconds = kSignalAfterMilliseconds,
                         .signal = row.signal});
    slowFiles.clear();

    EXPECT_EQ(result.signal, 0) << "ended by a signal of its own, such as a crash";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.stdErr, "") << "nothing but the engine's own lines, and a signal has none";
    EXPECT_EQ(e2e::ReadHostFile(run.DriveC() / "setup.log"), "before\r\n" + row.logAfter);
    platform::journal::JournalDatabase journal(run.MachineDir(), platform::journal::JournalDatabase::Mode::Read);
    const std::vector<platform::journal::RunRecord> runs = journal.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].ended.has_value()) << "the run is recorded as ended";
    EXPECT_EQ(runs[0].exitCode, std::optional<std::int64_t>(1));
}

INSTANTIATE_TEST_SUITE_P(Rows, SignalAtDialog, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace install::test
