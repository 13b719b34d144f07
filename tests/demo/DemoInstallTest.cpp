// The demo installs unattended from its answers file: every file with its content and time,
// the INI lines, the registry, the shortcuts, the rename of the library in use, the log.
#include "tests/demo/DemoMachine.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <set>

namespace demo::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

// The dates make-media.sh gives the files of the disks and the members of the archives.
constexpr std::time_t kReleaseTime = 866462400;  // 1997-06-16 12:00:00 UTC
// Two weeks before the release time, so the table of installed files can tell a member's own time
// from that of the archive it came in.
constexpr std::time_t kMemberTime = 865240200;   // 1997-06-02 08:30:00 UTC

// Expected contents are read from the source tree, not from the built media, so an error made
// while packing the disks shows up as a difference too.
fs::path Source(const std::string& relative) {
    return fs::path(test_support::SourceDir()) / "examples" / "demo" / relative;
}

// Changes the first occurrence only. When the text to replace is absent, a note naming it is
// appended, so a failed comparison shows which line the demo's file no longer has.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return text + "\n(missing: " + from + ")";
    return text.replace(at, from.size(), to);
}

// The number is the result each dialog ended with. The first CONFIRM_DEST ends with 7 and leads
// back to the options, which is why both dialogs appear twice; the second ends with 1 and the run
// goes on. The closing dialog is left out, since its result depends on the answers file.
const char* const kDialogLines =
    "Dialog WELCOME: 1\n"
    "Dialog MINI_INSTALL_OPTIONS: 1\n"
    "Dialog CONFIRM_DEST: 7\n"
    "Dialog MINI_INSTALL_OPTIONS: 1\n"
    "Dialog CONFIRM_DEST: 1\n"
    "Dialog #109: 1\n"
    "Dialog #108: 0\n";

// The answers file of the demo with the closing dialog ended by "E&xit install".
fs::path AnswersWithoutRestart(const DemoMachine& machine) {
    const fs::path answers = machine.Root() / "exit-answers.ini";
    // With this button the closing dialog reports "Dialog INSTALL_COMPLETE: 1" and no restart
    // follows.
    e2e::WriteHostFile(answers, Replaced(ReadHostFile(DemoAnswers()), "button=104", "button=1"));
    return answers;
}

// make-media.sh works in a directory of mktemp's, which only its owner may enter: the media
// it leaves are for every user of the machine.
TEST(DemoMedia, EveryUserMayReadThem) {
    // Both levels are checked, since a parent directory that others may not enter would shut them
    // out of disk1 whatever its own permissions are.
    for (const fs::path& directory : {DemoMedia(), DemoMedia() / "disk1"}) {
        const fs::perms permissions = fs::status(directory).permissions();
        EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none) << directory;
        EXPECT_NE(permissions & fs::perms::others_read, fs::perms::none) << directory;
    }
}

TEST(DemoInstall, UnattendedRunInstallsEveryPartAndRestartsForTheLibraryInUse) {
    const DemoMachine machine;
    // Both INI files are read before the run, because the expected texts below are these contents
    // with the run's edits applied. A change to any other line then fails the comparison.
    const std::string winIni = ReadHostFile(machine.C("windows/WIN.INI"));
    const std::string systemIni = ReadHostFile(machine.C("windows/SYSTEM.INI"));
    const Tree media = SnapshotTree(DemoMedia());

    const e2e::RunResult result = machine.Install(DemoAnswers(), true);
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // Only the beginning is compared, because the closing dialog and the restart message come
    // after these lines.
    EXPECT_TRUE(result.stdErr.starts_with(kDialogLines)) << result.stdErr;
    EXPECT_NE(result.stdErr.find("The machine was restarted (1 pending rename carried out)."), std::string::npos)
        << result.stdErr;
    EXPECT_EQ(result.stdOut, "mvxcheck: TCP/IP address 192.168.1.20, map server requests go to 192.168.1.255\n");
    EXPECT_EQ(SnapshotTree(DemoMedia()), media) << "the run wrote to its media";

    struct Installed {
        std::string path;
        std::string content;
        std::time_t time;
    };
    // One image serves as the expected content of all four programs: client, monitor, ping and
    // trace.
    const std::string program = DemoImage("exe", "2.0.0.0");
    const std::vector<Installed> files = {
        {"MORVANE/readme.txt", ReadHostFile(Source("disk1/readme.txt")), kReleaseTime},
        {"MORVANE/mvxnet.dll", DemoImage("dll", "2.0.0.0"), kReleaseTime},
        {"MORVANE/mvxclnt.exe", program, kMemberTime},
        {"MORVANE/mvxmon.exe", program, kMemberTime},
        {"MORVANE/mvxclnt.hlp", ReadHostFile(Source("mvxclnt/mvxclnt.hlp")), kMemberTime},
        {"MORVANE/tools/mvxping.exe", program, kMemberTime},
        {"MORVANE/tools/mvxtrace.exe", program, kMemberTime},
        {"MORVANE/tools/tools.txt", ReadHostFile(Source("tools/tools.txt")), kMemberTime},
        {"MORVANE/guide/intro.txt", ReadHostFile(Source("disk2/guide/intro.txt")), kReleaseTime},
        {"MORVANE/guide/network.txt", ReadHostFile(Source("disk2/guide/network.txt")), kReleaseTime},
        {"MORVANE/guide/trouble.txt", ReadHostFile(Source("disk2/guide/trouble.txt")), kReleaseTime},
        {"windows/system/mvxtcp.386", ReadHostFile(Source("mvxtcp.386")), kReleaseTime},
        // vercopy: the newer library replaces version 1.5, the older one leaves version 3.0.
        {"windows/system/mvxsock.dll", DemoImage("dll", "2.0.0.0"), kReleaseTime},
        {"windows/system/mvxcomm.dll", DemoImage("dll", "3.0.0.0"), kReleaseTime},
    };
    // Taken once, after the restart, and used both for the table and for the full list of files
    // further down.
    const Tree installed = SnapshotTree(machine.DriveC());
    for (const Installed& file : files) {
        const auto found = installed.find(file.path);
        // Has to be an ASSERT: the lines after it dereference the iterator, which must not be the
        // end.
        ASSERT_NE(found, installed.end()) << file.path;
        EXPECT_EQ(found->second.content, file.content) << file.path;
        EXPECT_EQ(found->second.ModifiedSeconds(), file.time) << file.path;
    }
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxinst.ini")),
              "[Client]\r\nVersion=2.0\r\nEdition=MINI\r\n\r\n"
              "[Components]\r\nTools=yes\r\nGuide=yes\r\nSamples=no\r\n");
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxclnt.cfg")),
              "[Network]\r\nLocalAddress=192.168.1.20\r\nMapServer=192.168.1.255\r\n"
              "NewMapRequest=0\r\nGroupMapRequest=0\r\n");
    // The empty load= line is filled in where it stands, while the new section goes to the end of
    // the file after a blank line.
    EXPECT_EQ(ReadHostFile(machine.C("windows/WIN.INI")),
              Replaced(winIni, "load=\r\n", "load=C:\\MORVANE\\mvxmon.exe\r\n") +
                  "\r\n[Morvane]\r\nClient=C:\\MORVANE\\mvxclnt.exe\r\n");
    // The position counts: the MvxTcp line must directly follow the display line.
    EXPECT_EQ(ReadHostFile(machine.C("windows/SYSTEM.INI")),
              Replaced(systemIni, "display=*vdd,*vflatd\r\n",
                       "display=*vdd,*vflatd\r\nMvxTcp=C:\\WINDOWS\\SYSTEM\\mvxtcp.386\r\n"));

    // Nothing else: no samples (not chosen), no directory of the first choice taken back,
    // no temporary file, nothing written beside the machine's files.
    std::set<std::string> expected = {
        "MORVANE/mvxinst.ini",
        "MORVANE/mvxclnt.cfg",
        "windows/WIN.INI",
        "windows/SYSTEM.INI",
        "windows/WININIT.BAK",
        "windows/mvxsetup.log",
        "windows/Desktop/Morvane Client.lnk",
        "windows/Start Menu/Programs/Morvane Demo Client/Morvane Client.lnk",
        "windows/Start Menu/Programs/Morvane Demo Client/Network Monitor.lnk",
        "windows/Start Menu/Programs/Morvane Demo Client/Read Me.lnk",
        "windows/Start Menu/Programs/Morvane Demo Client/Morvane Ping.lnk",
    };
    // Files of the table are added here, so a new installed file needs only its table entry. The
    // literal names above are those whose content is checked separately or not at all.
    for (const Installed& file : files) expected.insert(file.path);
    std::set<std::string> present;
    for (const auto& [path, state] : installed)
        if (state.type == 'f') present.insert(path);
    // Equality works both ways, so an extra file fails as well as an absent one. WININIT.INI and
    // mvxnet.tmp are not expected, because the restart has renamed both.
    EXPECT_EQ(present, expected);

    // The library in use went in at the restart of the closing dialog.
    EXPECT_EQ(ReadHostFile(machine.C("windows/WININIT.BAK")),
              "[Rename]\r\nC:\\MORVANE\\mvxnet.dll=C:\\MORVANE\\mvxnet.tmp\r\n");
    // Empty output means that no rename is waiting any more.
    EXPECT_EQ(machine.SetupMachine("pending").output, "");

    EXPECT_EQ(machine.SetupMachine("export-registry - 'HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex'").output,
              "REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\Client]\r\n"
              "\"InstallDir\"=\"C:\\\\MORVANE\"\r\n"
              "\"Version\"=\"2.0\"\r\n"
              "\"Tools\"=\"yes\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\MVXIP]\r\n"
              "\"NewMapRequest\"=dword:00000000\r\n"
              "\"MapServerAddress\"=hex:c0,a8,01,ff\r\n"
              "\"GroupMapRequest\"=dword:00000000\r\n\r\n");
    // Each of the two TCP/IP entries, 0000 and 0001, is bound to a client entry of its own with
    // the same number, while both client entries name the same driver, NetClient\0001. The export
    // doubles backslashes inside quoted values and the C++ literal doubles them again, hence four
    // in a row.
    EXPECT_EQ(machine.SetupMachine("export-registry - 'HKEY_LOCAL_MACHINE\\Enum\\Network'").output,
              "REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000]\r\n"
              "\"DeviceDesc\"=\"TCP/IP -> Network adapter\"\r\n"
              "\"Class\"=\"NetTrans\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000\\Bindings]\r\n"
              "\"MAVREX\\\\0000\"=\"\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001]\r\n"
              "\"DeviceDesc\"=\"TCP/IP -> Dial-up adapter\"\r\n"
              "\"Class\"=\"NetTrans\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001\\Bindings]\r\n"
              "\"MAVREX\\\\0001\"=\"\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\r\n"
              "\"Class\"=\"NetClient\"\r\n"
              "\"DeviceDesc\"=\"Morvane Demo Client\"\r\n"
              "\"Mfg\"=\"Tavrin\"\r\n"
              "\"Driver\"=\"NetClient\\\\0001\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001]\r\n"
              "\"Class\"=\"NetClient\"\r\n"
              "\"DeviceDesc\"=\"Morvane Demo Client\"\r\n"
              "\"Mfg\"=\"Tavrin\"\r\n"
              "\"Driver\"=\"NetClient\\\\0001\"\r\n\r\n");

    const std::string group = "windows/Start Menu/Programs/Morvane Demo Client/";
    // The desktop link is compared in full. For the links of the group only the first entry, the
    // target, is checked; at(0) throws if the list is empty, so a link without information fails
    // the test rather than reading past the end.
    EXPECT_EQ(LinkInfo(machine.C("windows/Desktop/Morvane Client.lnk")),
              (std::vector<std::string>{"Local path: C:\\MORVANE\\mvxclnt.exe", "Working directory: C:\\MORVANE",
                                        "Description: Morvane Demo Client"}));
    EXPECT_EQ(LinkInfo(machine.C(group + "Morvane Client.lnk")).at(0), "Local path: C:\\MORVANE\\mvxclnt.exe");
    EXPECT_EQ(LinkInfo(machine.C(group + "Network Monitor.lnk")).at(0), "Local path: C:\\MORVANE\\mvxmon.exe");
    EXPECT_EQ(LinkInfo(machine.C(group + "Read Me.lnk")).at(0), "Local path: C:\\MORVANE\\readme.txt");
    EXPECT_EQ(LinkInfo(machine.C(group + "Morvane Ping.lnk")).at(0), "Local path: C:\\MORVANE\\tools\\mvxping.exe");

    // The log is written in text mode, with CR LF.
    const std::vector<std::string> logLines = {
        "Setup of Morvane Demo Client 2.0 from D:\\",
        "Edition: MINI",
        "Installed version: 1.0 in C:\\MORVANE",
        "Destination C:\\MORVANE: core yes, tools yes, guide yes, samples no",
        "vercopy mvxsock.dll: 0",
        "vercopy mvxcomm.dll: 3",
        "Added readme.txt -> C:\\MORVANE\\readme.txt to copy list",
        "Added mvxnet.dll -> C:\\MORVANE\\mvxnet.dll to copy list",
        "Added mvxclnt.bch -> C:\\MORVANE to copy list",
        "Added guide\\intro.txt -> C:\\MORVANE\\guide\\ to copy list",
        "Added guide\\network.txt -> C:\\MORVANE\\guide\\ to copy list",
        "Added guide\\trouble.txt -> C:\\MORVANE\\guide\\ to copy list",
        "Copied D:\\readme.txt to C:\\MORVANE\\readme.txt (1233 bytes)",
        "OpenDestFile(C:\\MORVANE\\mvxnet.dll) temp: C:\\MORVANE\\mvxnet.tmp",
        "Copied D:\\mvxnet.dll to C:\\MORVANE\\mvxnet.dll (1536 bytes)",
        "Copied D:\\mvxclnt.bch to C:\\MORVANE\\mvxclnt.exe (1536 bytes)",
        "Copied D:\\mvxclnt.bch to C:\\MORVANE\\mvxmon.exe (1536 bytes)",
        "Copied D:\\mvxclnt.bch to C:\\MORVANE\\mvxclnt.hlp (363 bytes)",
        "Copied D:\\mvxtcp.38_ to C:\\WINDOWS\\SYSTEM\\mvxtcp.386 (1548 bytes)",
        "Copied A:\\tools.bch to C:\\MORVANE\\tools\\mvxping.exe (1536 bytes)",
        "Copied A:\\tools.bch to C:\\MORVANE\\tools\\mvxtrace.exe (1536 bytes)",
        "Copied A:\\tools.bch to C:\\MORVANE\\tools\\tools.txt (226 bytes)",
        "Copied A:\\guide\\intro.txt to C:\\MORVANE\\guide\\intro.txt (595 bytes)",
        "Copied A:\\guide\\network.txt to C:\\MORVANE\\guide\\network.txt (706 bytes)",
        "Copied A:\\guide\\trouble.txt to C:\\MORVANE\\guide\\trouble.txt (548 bytes)",
        "Copied; the last disk was MVXDEMO2 in A:\\",
        "TCP/IP: 192.168.1.20 mask 255.255.255.0, broadcast 192.168.1.255, map server 192.168.1.255",
        "Network check started: 0",
    };
    // The whole log is compared, so the order and number of lines matter as well as their text.
    // The byte counts follow the demo's files: a changed readme.txt, for example, also needs a new
    // number in place of 1233. In the vercopy lines, 0 belongs to the library that was replaced
    // and 3 to the newer one left alone.
    std::string log;
    for (const std::string& line : logLines) log += line + "\r\n";
    EXPECT_EQ(ReadHostFile(machine.C("windows/mvxsetup.log")), log);
}

// Every part chosen: the copy list goes disk by disk, so disk 2 is asked for once and disk
// 1 never again (the answers hold one Source Disk dialog).
TEST(DemoInstall, EveryPartChosenAsksForEachDiskOnce) {
    const DemoMachine machine;
    const fs::path answers = machine.Root() / "all-answers.ini";
    // This one check box adds the samples, which the unchanged answers leave out.
    e2e::WriteHostFile(answers, Replaced(ReadHostFile(DemoAnswers()), "check.114=0", "check.114=1"));
    const e2e::RunResult result = machine.Install(answers, false);
    // No later line looks at the dialogs, so the exit code carries the check that each disk is
    // asked for once.
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // One file from the samples and one from the guide stand for their parts; contents and times
    // are covered by the full test above.
    EXPECT_TRUE(fs::is_regular_file(machine.C("MORVANE/samples/office.cfg")));
    EXPECT_TRUE(fs::is_regular_file(machine.C("MORVANE/guide/intro.txt")));
}

TEST(DemoInstall, ExitWithoutRestartLeavesTheLibraryPendingUntilTheMachineRestarts) {
    const DemoMachine machine;
    // True puts the library in use, so the run cannot replace it directly and has to leave the new
    // one for a restart.
    const e2e::RunResult result = machine.Install(AnswersWithoutRestart(machine), true);
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    // Compared in full, unlike in the restarting run: after the closing dialog no restart message
    // may follow.
    EXPECT_EQ(result.stdErr, std::string(kDialogLines) + "Dialog INSTALL_COMPLETE: 1\n");
    // Until the restart the old version keeps its name and the new one waits beside it as
    // mvxnet.tmp.
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxnet.dll")), DemoImage("dll", "1.0.0.0"));
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxnet.tmp")), DemoImage("dll", "2.0.0.0"));
    // The file to be replaced stands on the left and the waiting one on the right, the same order
    // as in the [Rename] line of WININIT.
    EXPECT_EQ(machine.SetupMachine("pending").output, "C:\\MORVANE\\mvxnet.dll <- C:\\MORVANE\\mvxnet.tmp\n");

    // Carries out the waiting rename from outside the installer, then renames WININIT.INI to
    // WININIT.BAK, so that a later restart does not find the same list again.
    const ToolResult restart = machine.SetupMachine("restart");
    EXPECT_EQ(restart.exitCode, 0);
    EXPECT_EQ(restart.output,
              "replaced C:\\MORVANE\\mvxnet.dll <- C:\\MORVANE\\mvxnet.tmp\n"
              "renamed C:\\WINDOWS\\WININIT.BAK <- C:\\WINDOWS\\WININIT.INI\n");
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxnet.dll")), DemoImage("dll", "2.0.0.0"));
    // The new library was moved, not copied, so its temporary name must be gone.
    EXPECT_FALSE(fs::exists(machine.C("MORVANE/mvxnet.tmp")));
    EXPECT_FALSE(fs::exists(machine.C("windows/WININIT.INI")));
    EXPECT_EQ(machine.SetupMachine("pending").output, "");
}

TEST(DemoInstall, FreeLibraryIsReplacedAtOnceAndNothingWaits) {
    const DemoMachine machine;
    // The same answers as in the test before, but with the library free. Since these answers cause
    // no restart, version 2.0 can only have been put in place by the run itself.
    const e2e::RunResult result = machine.Install(AnswersWithoutRestart(machine), false);
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(ReadHostFile(machine.C("MORVANE/mvxnet.dll")), DemoImage("dll", "2.0.0.0"));
    // No temporary file and no waiting rename: the detour through mvxnet.tmp is left to the case
    // of a library in use.
    EXPECT_FALSE(fs::exists(machine.C("MORVANE/mvxnet.tmp")));
    EXPECT_EQ(machine.SetupMachine("pending").output, "");
}

}  // namespace
}  // namespace demo::test
