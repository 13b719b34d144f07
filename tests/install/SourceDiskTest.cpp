// Source disks: the run copies what it finds, asks for the disk of the first missing file,
// and reads disk names from label files and volume labels.
#include "InstallRun.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

// The helpers only prepare files below the run's root. The second disk and the answers take effect
// in a run that is also given Drive2() and AnswersOption().
class SourceDisk : public InstallRun {
protected:
    // A second disk in a directory of its own, mounted as A:.
    fs::path Disk2(const std::string& relative = "") const { return run_.Root() / "disk2" / relative; }
    void Disk2(const std::string& relative, const std::string& content) const {
        e2e::WriteHostFile(Disk2(relative), content);
    }
    std::string Drive2() const { return "--drive=A:" + Disk2().string(); }
    void Answers(const std::string& text) const { e2e::WriteHostFile(run_.Root() / "answers.ini", text); }
    std::string AnswersOption() const { return "--answers=" + (run_.Root() / "answers.ini").string(); }
    // Drive A: as an empty floppy drive: its link leads nowhere.
    void EmptyDriveA() const {
        fs::create_directory_symlink(run_.Root() / "no-disk", run_.MachineDir() / "dosdevices" / "a:");
    }
};

TEST_F(SourceDisk, CopiesWhatItFindsThenAsksForTheFirstMissingFile) {
    Media("one.txt", "1");
    Media("three.txt", "3");
    Disk2("two.txt", "2");
    Media("instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n");
    // The section of #109 comes second here, yet its result line is expected before that of #108.
    Answers("[1]\ndialog=#108\n[2]\ndialog=#109\ntext.1010=A:\\\nbutton=1\n");
    RunClean({"set SRC 'D:\\'", "copy 'one.txt' 'C:\\App\\'", "copy 'two.txt' 'C:\\App\\'",
              "copy 'three.txt' 'C:\\App\\'", "docopies"},
             "Dialog #109: 1\nDialog #108: 0\n", {Drive2(), AnswersOption()});
    // three.txt is logged before two.txt although the script queues it later: the missing file
    // does not hold up the files that D: has, and it follows from A: once the dialog is answered.
    const std::vector<std::string> expected = {
        "Copied D:\\one.txt to C:\\App\\one.txt (1 bytes)",
        "Copied D:\\three.txt to C:\\App\\three.txt (1 bytes)",
        "Copied A:\\two.txt to C:\\App\\two.txt (1 bytes)",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(SourceDisk, UnattendedRunWithoutTheDiskEndsWithOneLine) {
    Media("one.txt", "1");
    Media("instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n");
    const e2e::RunResult result =
        Run({"set SRC 'D:\\'", "copy 'one.txt' 'C:\\App\\'", "copy 'two.txt' 'C:\\App\\'", "docopies", "exit"});
    // No answers file is passed, so the dialog closes with 1 and nothing new to search, and the
    // run ends with the fatal line. The disk's name comes from the [disks] section, and the file
    // is named in capitals although the script has it in small letters.
    EXPECT_EQ(result.stdErr,
              "Dialog #109: 1\n"
              "Fatal Error: The disk \"Installation Disk 2\" is needed: TWO.TXT was not found in D:\\\n");
    EXPECT_EQ(result.exitCode, 1);
    // What was found before the missing disk came up stays installed, even though the run fails.
    EXPECT_EQ(ReadHostFile(C("App/one.txt")), "1");
}

TEST_F(SourceDisk, AnswerWithADirectoryThatStillLacksTheFileEndsTheRun) {
    Media("one.txt", "1");
    Answers("[1]\ndialog=#108\n[2]\ndialog=#109\ntext.1010=A:\\\nbutton=1\n");
    // Drive A: has to lead to an existing, empty directory: the case is a disk that lacks the
    // file, not a drive without a disk.
    fs::create_directories(Disk2());
    const e2e::RunResult result = Run({"copy 'two.txt' 'C:\\App\\'", "docopies", "exit"}, {Drive2(), AnswersOption()});
    // The message names A:\, the directory just answered. No [disks] section names a disk for the
    // file, hence "Unknown Disk". The search is for a part of the output, as other lines may stand
    // before it.
    EXPECT_NE(result.stdErr.find("Fatal Error: The disk \"Unknown Disk\" is needed: TWO.TXT was not found in A:\\"),
              std::string::npos)
        << result.stdErr;
    EXPECT_EQ(result.exitCode, 1);
}

TEST_F(SourceDisk, MissingDirectoryStopsTheScanAtTheFirstEntry) {
    Media("b.txt", "b");
    Disk2("sub/a.txt", "a");
    // The two sections for #109 are used in their order: the first answer leads to A:, where
    // sub\a.txt is. A: has no b.txt, so the dialog comes a second time and the second answer leads
    // back to D:.
    Answers(
        "[1]\ndialog=#108\n[2]\ndialog=#109\ntext.1010=A:\\\nbutton=1\n"
        "[3]\ndialog=#109\ntext.1010=D:\\\nbutton=1\n");
    // The first entry's directory is missing on D:, so b.txt waits although D: holds it.
    RunClean({"set SRC 'D:\\'", "copy 'sub\\a.txt' 'C:\\App\\a.txt'", "copy 'b.txt' 'C:\\App\\b.txt'", "docopies"},
             "Dialog #109: 1\nDialog #109: 1\nDialog #108: 0\n", {Drive2(), AnswersOption()});
    const std::vector<std::string> expected = {
        "Copied A:\\sub\\a.txt to C:\\App\\a.txt (1 bytes)",
        "Copied D:\\b.txt to C:\\App\\b.txt (1 bytes)",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(SourceDisk, DriveWithoutADiskAsksWithoutASystemError) {
    Media("a.txt", "a");
    Answers("[1]\ndialog=#108\n[2]\ndialog=#109\ntext.1010=D:\\\nbutton=1\n");
    EmptyDriveA();
    // The expected output holds the two dialog lines alone, so a message of the system about the
    // unreadable drive would fail the test.
    RunClean({"set SRC 'A:\\'", "copy 'a.txt' 'C:\\a.txt'", "docopies"}, "Dialog #109: 1\nDialog #108: 0\n",
             {AnswersOption()});
    EXPECT_EQ(ReadHostFile(C("a.txt")), "a");
}

TEST_F(SourceDisk, CancelInTheSourceDiskDialogEndsTheRun) {
    // Button 2 in #109 brings up a question of its own, and the third section answers it by
    // caption and text. The word "setup" in that text is the value the script gives to CANCEL.
    Answers(
        "[1]\ndialog=#108\n[2]\ndialog=#109\nbutton=2\n[3]\ncaption=Cancel\ntext=Do you want to cancel "
        "setup?\nbutton=6\n");
    const e2e::RunResult result =
        Run({"set CANCEL 'setup'", "copy 'none.txt' 'C:\\a.txt'", "docopies", "exit"}, {AnswersOption()});
    // The line of the question comes before that of #109, and no line for #108 is expected.
    EXPECT_EQ(result.stdErr, "Cancel: Do you want to cancel setup?\nDialog #109: 2\n");
    EXPECT_EQ(result.exitCode, 1);
}

struct VolumeCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // below the disk
    // What V holds afterwards; empty when the disk has no label of either kind.
    std::string expected;
};

// SourceDisk already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class GetVolName : public SourceDisk, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(GetVolName, SetsTheVariable) {
    for (const auto& [path, content] : GetParam().files) Disk2(path, content);
    // The case "Nothing" writes no file, so the directory is made here; otherwise A: would lead
    // nowhere, which is the case of the empty drive tested below.
    fs::create_directories(Disk2());
    // V starts with a value of its own, so an empty result shows that the command overwrote it.
    // The brackets make an empty value visible as [] in the file.
    RunClean({"set V 'before'", "getvolname V 'A:\\'", "writefile 'C:\\v.txt' 'w'", "[%V%]", ".."}, "", {Drive2()});
    EXPECT_EQ(ReadHostFile(C("v.txt")), "[" + GetParam().expected + "]\r\n");
}

// The label file gives its name and not its content: DISK1.LBL is empty and still wins over the
// volume label. Only the part before the first dot counts, so disk.two.lbl gives "disk".
INSTANTIATE_TEST_SUITE_P(
    Cases, GetVolName,
    ::testing::Values(VolumeCase{"LabelFileWins", {{"DISK1.LBL", ""}, {".windows-label", "INSTALL_1\n"}}, "DISK1"},
                      VolumeCase{"VolumeLabel", {{".windows-label", "INSTALL_1\n"}}, "INSTALL_1"},
                      VolumeCase{"NameUpToTheFirstDot", {{"disk.two.lbl", ""}}, "disk"}, VolumeCase{"Nothing", {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(SourceDisk, GetVolNameOnAnEmptyDriveGivesEmptyText) {
    EmptyDriveA();
    RunClean({"set V 'before'", "getvolname V 'A:\\'", "writefile 'C:\\v.txt' 'w'", "[%V%]", ".."});
    // The old value "before" is gone: a drive without a disk empties the variable instead of
    // leaving it alone.
    EXPECT_EQ(ReadHostFile(C("v.txt")), "[]\r\n");
}

}  // namespace
}  // namespace install::test
