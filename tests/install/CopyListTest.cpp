// The commands that fill the copy list, and the run that works it off.
#include "InstallRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

// RunClean takes the expected error output as its second argument: one kCopyDialogLine for each
// docopies that shows the dialog, and nothing by default.
class CopyList : public InstallRun {};

TEST_F(CopyList, CopylistAddsEachSuitableKeyAndLogsIt) {
    Media("readme.txt", "read me");
    Media("a.dll", "dll");
    // Only the first two keys qualify. "FILE" shows that the type ignores case; "file " with a
    // blank, a value without a comma, and the type dir are passed over, as is the section that was
    // not asked for.
    Media("instinfo.ini",
          "[main]\nreadme.txt=file,%DST%\\Doc\na.dll=FILE,sys\\\nx=file ,C:\\x\nnocomma=file\nother=dir,C:\\y\n"
          "[files]\nreadme.txt=7\n");
    RunClean({"set DST 'C:\\App'", "copylist instinfoini 'main'", "docopies"}, kCopyDialogLine);
    // The letters of the profile's value come out in lower case, Doc as doc, while the text put in
    // for %DST% keeps its capitals.
    EXPECT_EQ(ReadHostFile(C("App/doc")), "read me");
    // "sys\" is relative and goes below DST; its trailing backslash marks a directory, so the
    // file's own name is added when it is copied.
    EXPECT_EQ(ReadHostFile(C("App/sys/a.dll")), "dll");
    EXPECT_FALSE(fs::exists(C("x")));
    const std::vector<std::string> expected = {
        "Added readme.txt -> C:\\App\\doc to copy list",
        "Added a.dll -> C:\\App\\sys\\ to copy list",
        "Copied D:\\readme.txt to C:\\App\\doc (7 bytes)",
        "Copied D:\\a.dll to C:\\App\\sys\\a.dll (3 bytes)",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(CopyList, CopylistOfAnUnknownProfileIsError40) {
    const e2e::RunResult result = Run({"copylist nosuch 'main'", "exit"});
    // The reported number is one more than the command's place in the list given to Run: 2 for the
    // first command, 3 for the second.
    EXPECT_EQ(result.stdErr, e2e::FatalLine(2,
                                            "A profile name must be specified in an \"inifile\" command before "
                                            "the profile can be referenced."));
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(CopyList, CopyCompletesADirectoryWithTheWholeSource) {
    Media("sub/a.dll", "x");
    Media("b.txt", "b");
    RunClean({"set DST 'C:\\App'", "copy 'sub\\a.dll' 'C:\\App\\'", "copy 'b.txt' 'rel\\b.txt'", "docopies"},
             kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/sub/a.dll")), "x");
    EXPECT_EQ(ReadHostFile(C("App/rel/b.txt")), "b");
}

TEST_F(CopyList, CopiedFileKeepsContentAndTimeAndGetsNormalAttributes) {
    std::string content(300000, '\0');
    // The pattern repeats every 251 bytes, a prime, so blocks of a usual buffer size that were
    // swapped, lost or doubled would not line up again.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
    Media("big.bin", content);
    // 400 days back, so that the time of copying cannot pass for the source's time.
    fs::last_write_time(Media("big.bin"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // The source is read-only, as files on a CD are; the copy must be writable all the same.
    fs::permissions(Media("big.bin"), fs::perms::owner_read);
    RunClean({"copy 'big.bin' 'C:\\App\\big.bin'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/big.bin")), content);
    ExpectSameTime(C("App/big.bin"), Media("big.bin"));
    EXPECT_NE(fs::status(C("App/big.bin")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(CopyList, EmptySourceGivesAnEmptyFileWithTheSourceTime) {
    Media("empty", "");
    RunClean({"copy 'empty' 'C:\\App\\empty'", "docopies"}, kCopyDialogLine);
    // Asserted, because file_size would throw for a file that does not exist.
    ASSERT_TRUE(fs::exists(C("App/empty")));
    EXPECT_EQ(fs::file_size(C("App/empty")), 0u);
    ExpectSameTime(C("App/empty"), Media("empty"));
}

TEST_F(CopyList, ReplacedDestinationGetsTheNewContentWhole) {
    Media("a.txt", "new content");
    run_.WriteDriveCFile("App/a.txt", "old");
    RunClean({"copy 'a.txt' 'C:\\App\\a.txt'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/a.txt")), "new content");
    // No file whose name starts with a dot, such as a temporary used for the replacement, may
    // remain beside the result.
    for (const auto& entry : fs::directory_iterator(C("App")))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left-over " << entry.path();
}

// A read-only destination is an error, whereas one in use waits for the restart. The old content
// must survive, and no temporary may stay behind.
TEST_F(CopyList, ReadOnlyDestinationEndsTheRunWithError28) {
    Media("a.txt", "new");
    run_.WriteDriveCFile("App/a.txt", "old");
    MakeReadOnly(C("App/a.txt"));
    const e2e::RunResult result = Run({"copy 'a.txt' 'C:\\App\\a.txt'", "docopies", "exit"});
    EXPECT_EQ(result.stdErr, e2e::FatalLine(3, "Initialization of copy process failed.  D:\\a.txt -> C:\\App\\a.txt"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadHostFile(C("App/a.txt")), "old");
    EXPECT_FALSE(fs::exists(C("App/a.tmp")));
}

// options is put directly behind "docopies" and so starts with a blank. name becomes part of the
// test's name, where only letters, digits and underscores may stand.
struct DocopiesCase {
    std::string name;
    std::string options;
    std::string stdErr;
    int exitCode;
};

class DocopiesOptions : public CopyList, public ::testing::WithParamInterface<DocopiesCase> {};

TEST_P(DocopiesOptions, ReportsAndExitCode) {
    Media("a.txt", "a");
    const e2e::RunResult result = Run({"copy 'a.txt' 'C:\\a.txt'", "docopies" + GetParam().options, "exit"});
    EXPECT_EQ(result.stdErr, GetParam().stdErr);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    // When the options are refused, nothing has been copied yet, and the absent file reads as
    // empty.
    EXPECT_EQ(ReadHostFile(C("a.txt")), GetParam().exitCode == 0 ? "a" : "");
}

// noguage must come before nodialog: in the other order it is left over after the last option and
// reported as extra characters. Only nodialog takes away the dialog's line.
INSTANTIATE_TEST_SUITE_P(Cases, DocopiesOptions,
                         ::testing::Values(DocopiesCase{"Plain", "", kCopyDialogLine, 0},
                                           DocopiesCase{"NoGauge", " noguage", kCopyDialogLine, 0},
                                           DocopiesCase{"NoDialog", " NODIALOG", "", 0},
                                           DocopiesCase{"Both", " noguage nodialog", "", 0},
                                           DocopiesCase{"WrongOrder", " nodialog noguage",
                                                        e2e::FatalLine(3, "Extra characters on line"), 1}),
                         [](const auto& info) { return info.param.name; });

// No dialog line is expected either: with nothing to copy, the dialog does not appear.
TEST_F(CopyList, EmptyListRunsNothingAndTheScriptGoesOn) {
    RunClean({"docopies", "mkdir 'C:\\after'"});
    EXPECT_TRUE(fs::is_directory(C("after")));
}

// docopies must empty the list when it is done, or the second run would copy a.txt again.
TEST_F(CopyList, TwoRunsInOneScriptWorkOffTheirOwnLists) {
    Media("a.txt", "a");
    Media("b.txt", "b");
    RunClean({"copy 'a.txt' 'C:\\1\\a.txt'", "docopies", "copy 'b.txt' 'C:\\2\\b.txt'", "docopies"},
             std::string(kCopyDialogLine) + kCopyDialogLine);
    EXPECT_TRUE(fs::exists(C("1/a.txt")));
    EXPECT_FALSE(fs::exists(C("1/b.txt")));
    EXPECT_TRUE(fs::exists(C("2/b.txt")));
    EXPECT_FALSE(fs::exists(C("2/a.txt")));
}

// No docopies follows and no dialog line is expected: copyfile works without the list.
TEST_F(CopyList, CopyfileCopiesAtOnceAndLogs) {
    Media("a.txt", "abc");
    RunClean({"copyfile 'D:\\a.txt' 'C:\\App\\a.txt'"});
    EXPECT_EQ(ReadHostFile(C("App/a.txt")), "abc");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Copied D:\\a.txt to C:\\App\\a.txt (3 bytes)"});
}

// The complaint about the path does not stop the command. The relative name is still found on the
// installation medium, yet the exit code tells of the error.
TEST_F(CopyList, CopyfileWithARelativePathReportsButStillCopies) {
    Media("a.txt", "abc");
    const e2e::RunResult result = Run({"copyfile 'a.txt' 'C:\\a.txt'", "exit"});
    EXPECT_EQ(result.stdErr, e2e::FatalLine(2, "Path string is not absolute"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadHostFile(C("a.txt")), "abc");
}

// Unlike a relative path, a source that cannot be opened leaves only a line in the log; error
// output stays empty.
TEST_F(CopyList, CopyfileOfAMissingSourceLogsAndGoesOn) {
    RunClean({"copyfile 'D:\\none.txt' 'C:\\a.txt'"});
    EXPECT_EQ(LogLines(), std::vector<std::string>{"QuickCopy: open failed on D:\\none.txt"});
}

}  // namespace
}  // namespace install::test
