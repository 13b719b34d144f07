// Installation media as disk images: the demo from a CD image and a floppy image gives the
// machine the directories give, and three floppy images in one drive make a disk changer
// that an unattended run and the window both get through.
#include "tests/demo/DemoMachine.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

namespace demo::test {
namespace {

namespace fs = std::filesystem;

// Two fresh machines get the same answers and the same held library, so the form of the media is
// the one thing that differs between the runs.
TEST(DiskImageInstall, DemoFromImagesGivesTheMachineOfTheDirectories) {
    const DemoMachine fromDirectories;
    const e2e::RunResult directoryRun = fromDirectories.Install(DemoAnswers(), true);
    ASSERT_EQ(directoryRun.exitCode, 0) << directoryRun.stdErr;

    DemoMachine fromImages;
    // Install reads disk1 and disk2 when it is called, so they must be changed before it.
    fromImages.disk1 = DemoMedia() / "disk1.iso";
    fromImages.disk2 = DemoMedia() / "disk2.img";
    const e2e::RunResult imageRun = fromImages.Install(DemoAnswers(), true);
    ASSERT_EQ(imageRun.exitCode, 0) << imageRun.stdErr;
    // Equal error output also shows that mounting a single image adds no message of its own.
    EXPECT_EQ(imageRun.stdErr, directoryRun.stdErr);
    EXPECT_EQ(imageRun.stdOut, directoryRun.stdOut);

    const Tree expected = SnapshotTree(fromDirectories.DriveC());
    const Tree installed = SnapshotTree(fromImages.DriveC());
    // With equal sizes, finding each expected path below also proves that the images left no extra
    // file.
    ASSERT_EQ(installed.size(), expected.size());
    for (const auto& [path, state] : expected) {
        const auto found = installed.find(path);
        ASSERT_NE(found, installed.end()) << path;
        if (path.ends_with(".lnk")) {
            // A link holds the times of its target and the serial number of its drive.
            EXPECT_EQ(LinkInfo(fromImages.DriveC() / path), LinkInfo(fromDirectories.DriveC() / path)) << path;
        } else if (path.ends_with("mvxsetup.log")) {
            // The text of the log may differ between the two runs, but not its length.
            EXPECT_EQ(found->second.content.size(), state.content.size()) << path;
        } else {
            EXPECT_EQ(found->second.content, state.content) << path;
            // The media's dates survive the images (FAT keeps two-second steps).
            if (state.ModifiedSeconds() < 946684800) {
                // 946684800 is the start of the year 2000 in UTC. Older times came with the media
                // and must match; later ones were set by the run and differ from run to run.
                EXPECT_EQ(found->second.ModifiedSeconds(), state.ModifiedSeconds()) << path;
            }
        }
    }
    EXPECT_EQ(fromImages.SetupMachine("export-registry -").output,
              fromDirectories.SetupMachine("export-registry -").output);
}

TEST(DiskImageInstall, DemoFromImagesInTheWindow) {
    DemoMachine fromImages;
    fromImages.disk1 = DemoMedia() / "disk1.iso";
    fromImages.disk2 = DemoMedia() / "disk2.img";
    // Qt's offscreen platform lets the window run without a display.
    const e2e::RunResult run = fromImages.Install(DemoAnswers(), true, {"--ui=gui"}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr;
    // The guide came from the floppy image, the client from the CD image's archive.
    EXPECT_EQ(e2e::ReadHostFile(fromImages.C("MORVANE/guide/intro.txt")),
              e2e::ReadHostFile(DemoMedia() / "disk2" / "guide" / "intro.txt"));
    // DemoImage has demo-media write the same kind and version again, so the installed program can
    // be compared byte for byte.
    EXPECT_EQ(e2e::ReadHostFile(fromImages.C("MORVANE/mvxclnt.exe")), DemoImage("exe", "2.0.0.0"));
}

// Three floppies, each made by mkfs.fat and mcopy with its volume label; setup.dat is on
// the first and copies one file from each.
class ThreeFloppies : public testing::Test {
protected:
    // The framework calls this before each test, and a test may call it again to rebuild the disks
    // with another script. So whatever the first call left has to be cleared or overwritten.
    void SetUp() override {
        // Without this a second call would append its three images to the first three.
        images_.clear();
        const std::vector<std::string> files = {"ONE.TXT", "TWO.TXT", "THREE.TXT"};
        // The extra copies go in before docopies, so they belong to the same batch as the three
        // files. The label is read after the batch, when the last disk needed is still in the
        // drive.
        const std::string script =
            "set SRC 'A:\\'\n"
            "set DST 'C:\\APP'\n"
            "copy 'ONE.TXT' 'C:\\APP\\'\n"
            "copy 'TWO.TXT' 'C:\\APP\\'\n"
            "copy 'THREE.TXT' 'C:\\APP\\'\n" +
            extraCopies_ +
            "docopies\n"
            "getvolname LABEL 'A:\\'\n"
            "logfile 'C:\\APP\\label.txt' 'wt'\n"
            "log '%LABEL%'\n"
            "exit\n";
        for (int disk = 1; disk <= 3; ++disk) {
            const fs::path content = run_.Root() / ("disk" + std::to_string(disk));
            fs::create_directories(content);
            e2e::WriteHostFile(content / files[disk - 1], "disk " + std::to_string(disk) + "\n");
            if (disk == 1) e2e::WriteHostFile(content / "SETUP.DAT", script);
            const fs::path image = run_.Root() / ("disk" + std::to_string(disk) + ".img");
            const std::string make = "rm -f " + Quote(image.string()) + " && mkfs.fat -C -n DISK" +
                                     std::to_string(disk) + " " + Quote(image.string()) +
                                     " 1440 >/dev/null && mcopy -m -i " + Quote(image.string()) + " " +
                                     Quote(content.string()) + "/* ::/";
            // A fatal failure in SetUp makes the framework skip the test body, so a host without
            // these tools gets this message and not a puzzling engine error.
            ASSERT_EQ(RunTool(make).exitCode, 0) << "mkfs.fat and mcopy are needed (scripts/install-deps.sh)";
            // The commas join the images into one value for a single drive, disk1.img first, which
            // is the disk in the drive at the start.
            images_ += (disk == 1 ? "" : ",") + image.string();
        }
        // The directory is named by --media and so must exist, but Run starts the script on A: and
        // needs nothing in it.
        fs::create_directories(run_.MediaDir());
    }

    // The script's path comes after the options. Tests that take the script from elsewhere call
    // RunRaw themselves.
    e2e::RunResult Run(const std::vector<std::string>& extra, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> arguments = {"--machine=" + run_.MachineDir().string(),
                                              "--media=" + run_.MediaDir().string(), "--drive=A:" + images_};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back("A:\\SETUP.DAT");
        return run_.RunRaw(arguments, environment);
    }

    // The copied files keep their bare line feeds, while label.txt is written by the script in
    // text mode and ends in CR LF.
    void ExpectInstalled() const {
        for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
                 {"ONE.TXT", "disk 1\n"}, {"TWO.TXT", "disk 2\n"}, {"THREE.TXT", "disk 3\n"}}) {
            EXPECT_EQ(e2e::ReadHostFile(run_.DriveC() / "APP" / name), content) << name;
        }
        // getvolname after the run reads the label of the disk in the drive.
        EXPECT_EQ(e2e::ReadHostFile(run_.DriveC() / "APP" / "label.txt"), "DISK3\r\n");
    }

    // The machine, the floppy contents and the images lie under this run's directory, so the tests
    // share no disks.
    e2e::EngineRun run_;
    std::string images_;
    // Script lines for SetUp to insert; a change takes effect at the next SetUp call.
    std::string extraCopies_;
};

TEST_F(ThreeFloppies, UnattendedRunChangesDisksWithoutAnswers) {
    const e2e::RunResult result = Run({"--ui=headless"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // Comparing the whole output fixes the order: the drive changes its disk before the answer to
    // #109 is reported, once for TWO.TXT and once for THREE.TXT, and #108 comes last.
    EXPECT_EQ(result.stdErr,
              "Drive A: now holds disk2.img (2 of 3).\n"
              "Dialog #109: 1\n"
              "Drive A: now holds disk3.img (3 of 3).\n"
              "Dialog #109: 1\n"
              "Dialog #108: 0\n");
    ExpectInstalled();
}

TEST_F(ThreeFloppies, WindowOffersTheNextDisk) {
    const fs::path answers = run_.Root() / "answers.ini";
    // One #109 section is needed for each of the two changes, and each presses 1014 before it
    // answers with button 1.
    e2e::WriteHostFile(answers,
                       "[1]\ndialog=#108\n"
                       "[2]\ndialog=#109\npressed=1014\nbutton=1\n"
                       "[3]\ndialog=#109\npressed=1014\nbutton=1\n");
    const e2e::RunResult result = Run({"--ui=gui", "--answers=" + answers.string()}, {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    ExpectInstalled();
}

TEST_F(ThreeFloppies, FileOnNoDiskEndsAfterEveryDiskWasTried) {
    // The framework has already run SetUp with no extra copies, so the disks are made anew for
    // this line to reach SETUP.DAT.
    extraCopies_ = "copy 'FOUR.TXT' 'C:\\APP\\'\n";
    SetUp();
    const e2e::RunResult result = Run({"--ui=headless"});
    EXPECT_EQ(result.exitCode, 1);
    // The message has to name the file looked for, not just the disk.
    EXPECT_NE(result.stdErr.find("Fatal Error: The disk \"Unknown Disk\" is needed: FOUR.TXT was not found in A:\\"),
              std::string::npos)
        << result.stdErr;
    // Disks 2 and 3 were tried once each, then disk 1 once more: no endless asking.
    EXPECT_NE(result.stdErr.find("Drive A: now holds disk1.img (1 of 3)."), std::string::npos) << result.stdErr;
}

TEST_F(ThreeFloppies, CopyOntoTheImageEndsAsOnAWriteProtectedDisk) {
    // The script lies in the media directory here, so the floppy is both the source and the target
    // of the copy.
    const fs::path script = run_.MediaDir() / "setup.dat";
    e2e::WriteHostFile(script,
                       "set SRC 'A:\\'\n"
                       "copy 'ONE.TXT' 'A:\\COPY\\'\n"
                       "docopies\n"
                       "exit\n");
    const std::vector<std::string> arguments = {"--machine=" + run_.MachineDir().string(),
                                                "--media=" + run_.MediaDir().string(), "--drive=A:" + images_,
                                                "--ui=headless"};
    const fs::path disk1 = run_.Root() / "disk1.img";
    // The image is read before and after the run, so a change anywhere in it would show, in its
    // directory or file table too.
    const std::string before = e2e::ReadHostFile(disk1);
    const e2e::RunResult result = run_.RunRaw(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stdErr.find("Fatal Error:"), std::string::npos) << result.stdErr;
    EXPECT_NE(result.stdErr.find("A:\\COPY\\ONE.TXT"), std::string::npos) << result.stdErr;
    EXPECT_EQ(e2e::ReadHostFile(disk1), before);
}

// mount and the run are separate processes, and the run gets no --drive. It can know the images
// just from what mount stored in the machine.
TEST_F(ThreeFloppies, SetupMachineMountPutsTheImagesInTheDrive) {
    const std::string setupMachine = test_support::SetupMachinePath() + " " + Quote(run_.MachineDir().string());
    const ToolResult mounted =
        RunTool(setupMachine + " mount A: " + Quote((run_.Root() / "disk1.img").string()) + " " +
                Quote((run_.Root() / "disk2.img").string()) + " " + Quote((run_.Root() / "disk3.img").string()));
    ASSERT_EQ(mounted.exitCode, 0);
    EXPECT_EQ(mounted.output, "setup-machine: A: holds \"" + (run_.Root() / "disk1.img").string() + "\" (1 of 3)\n");
    const e2e::RunResult result =
        run_.RunRaw({"--machine=" + run_.MachineDir().string(), "--media=" + run_.MediaDir().string(), "--ui=headless",
                     "A:\\SETUP.DAT"});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    ExpectInstalled();
}

TEST_F(ThreeFloppies, ImageThatIsNoDiskOrMissingEndsWithOneLine) {
    const fs::path junk = run_.Root() / "junk.img";
    // This file exists and can be read but has no file system, unlike the missing one; the two
    // cases expect different messages.
    e2e::WriteHostFile(junk, std::string(4096, 'j'));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {junk.string(),
         "setup-engine: cannot mount A: \"" + junk.string() + "\" is not a FAT or ISO 9660 disk image\n"},
        {(run_.Root() / "missing.img").string(), "setup-engine: drive A: \"" + (run_.Root() / "missing.img").string() +
                                                     "\" is neither a directory nor a disk image\n"}};
    for (const auto& [image, line] : cases) {
        const e2e::RunResult result =
            run_.RunRaw({"--machine=" + run_.MachineDir().string(), "--media=" + run_.MediaDir().string(),
                         "--drive=A:" + image, "--ui=headless"});
        // A drive that cannot be set up ends with 2, whereas a script's fatal error ends with 1 in
        // the tests above.
        EXPECT_EQ(result.exitCode, 2) << image;
        EXPECT_EQ(result.stdErr, line);
    }
}

}  // namespace
}  // namespace demo::test
