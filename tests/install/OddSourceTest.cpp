// Sources that are no file (a pipe without a writer, a device that never ends) are refused by
// every command that reads a source, as a missing file is, at once: none blocks the run or
// copies until the disk is full.
#include "InstallRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;

struct OddSource {
    std::string name;
    std::vector<std::string> lines;
    int exitCode;
    // The log after "started".
    std::vector<std::string> log;
    // A part of standard error; empty for none at all.
    std::string stdErr;
};

void PrintTo(const OddSource& row, std::ostream* out) { *out << row.name; }

class OddSources : public InstallRun, public ::testing::WithParamInterface<OddSource> {};

TEST_P(OddSources, AreRefusedWithoutWaiting) {
    const OddSource& row = GetParam();
    ASSERT_EQ(::mkfifo(Media("fifo").c_str(), 0600), 0);
    fs::create_directories(C("App"));
    std::vector<std::string> lines = {"log 'started'"};
    lines.insert(lines.end(), row.lines.begin(), row.lines.end());
    lines.insert(lines.end(), {"log 'finished'", "exit"});
    const e2e::RunResult result = Run(lines, {"--drive=X:/dev"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, row.exitCode) << result.stdErr;
    if (row.stdErr.empty())
        EXPECT_EQ(result.stdErr, "");
    else
        EXPECT_NE(result.stdErr.find(row.stdErr), std::string::npos) << result.stdErr;
    std::vector<std::string> log = {"started"};
    log.insert(log.end(), row.log.begin(), row.log.end());
    EXPECT_EQ(LogLines(), log);
    EXPECT_TRUE(fs::is_empty(C("App"))) << "nothing was copied";
}

const std::string kCopyStartFailed = "Initialization of copy process failed.  D:\\fifo -> C:\\App";

INSTANTIATE_TEST_SUITE_P(
    Commands, OddSources,
    ::testing::Values(
        OddSource{"CopyfileOfAPipe",
                  {"copyfile 'D:\\fifo' 'C:\\App\\fifo'"},
                  0,
                  {"QuickCopy: open failed on D:\\fifo", "finished"},
                  ""},
        OddSource{"CopyfileOfADevice",
                  {"copyfile 'X:\\zero' 'C:\\App\\zero'"},
                  0,
                  {"QuickCopy: open failed on X:\\zero", "finished"},
                  ""},
        OddSource{"CopyRunOfAPipe", {"copy 'fifo' 'C:\\App\\'", "docopies"}, 1, {}, kCopyStartFailed + "\\fifo"},
        OddSource{"LzcopyOfAPipe", {"lzcopy '6:fifo' 'C:\\App\\fifo'", "docopies"}, 1, {}, kCopyStartFailed + "\\fifo"},
        OddSource{"UnbunchOfAPipe",
                  {"unbunch 'fifo' 'C:\\App'", "docopies"},
                  1,
                  {"OpenBunch(D:\\fifo) file open failed", "Open src file D:\\fifo failed 2"},
                  kCopyStartFailed},
        OddSource{"VercopyOfAPipe",
                  {"vercopy 'D:\\fifo' 'C:\\App\\fifo'", "log 'status %DIALOGSTATUS%'"},
                  0,
                  {"status 5", "finished"},
                  ""},
        OddSource{"VercopyOfADevice",
                  {"vercopy 'X:\\zero' 'C:\\App\\zero'", "log 'status %DIALOGSTATUS%'"},
                  0,
                  {"status 5", "finished"},
                  ""}),
    [](const ::testing::TestParamInfo<OddSource>& info) { return info.param.name; });

}  // namespace
}  // namespace install::test
