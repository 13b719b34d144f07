// setup-machine on real files, and the user's round: import a .reg file, run the engine,
// export the registry.
#include "tests/tools/setup-machine/ToolRun.h"

#include "tests/support/FatImageBuilder.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

namespace setup_machine_test {
namespace {

namespace fs = std::filesystem;
using e2e::Lines;
using e2e::ReadHostFile;
using e2e::RunResult;
using e2e::WriteHostFile;

// Runs init, mount, import-registry and export-registry of setup-machine on real files, and lets
// the engine use the machines that result. Data goes in as .reg files or mounted directories and
// images, passes through the machine directory, and comes back as an exported registry or as a
// message from a script. Refused commands are checked by comparing snapshots or exports from
// before and after. Exports end their lines with CR LF, so expected text is written with plain
// newlines and passed through Crlf. Its input must not hold CR LF already, since a second CR would
// be added.
std::string Crlf(const std::string& lfText) {
    std::string text;
    for (char c : lfText) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

class SetupMachine : public ToolTest {
protected:
    // The file name - sends the export to stdout. The check is an EXPECT because ASSERT returns
    // without a value and does not compile in a function that returns a string.
    std::string ExportAll() {
        const RunResult result = Tool({"export-registry", "-"});
        EXPECT_EQ(result.exitCode, 0) << result.stdErr;
        return result.stdOut;
    }
    fs::path File(const std::string& name) const { return run_.Root() / name; }
};

TEST_F(SetupMachine, HelpAndUsageErrors) {
    RunResult result = RunTool(run_.Root(), {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.stdOut.find("usage: setup-machine DIR init"), std::string::npos);
    EXPECT_NE(result.stdOut.find("export-registry FILE [KEY]"), std::string::npos);
    // In order: no directory, no verb, an unknown verb, an argument too many for init, a drive
    // that is not a letter, a missing file name, and too many names for an export.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"dir"},
                                                      {"dir", "fly"},
                                                      {"dir", "init", "x"},
                                                      {"dir", "mount", "1:", "."},
                                                      {"dir", "import-registry"},
                                                      {"dir", "export-registry", "a", "b", "c"}}) {
        result = RunTool(run_.Root(), arguments);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.stdErr.find("usage:"), std::string::npos);
    }
}

// A mistyped directory is never made into a machine, and a directory of other things is
// never filled with one; the verbs that prepare a machine make it where nothing is yet.
TEST_F(SetupMachine, VerbsRefuseADirectoryThatIsNoMachine) {
    WriteHostFile(File("home/notes.txt"), "mine");
    fs::create_directories(File("empty"));
    WriteHostFile(File("share/readme.txt"), "x");
    WriteHostFile(File("one.reg"), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\One]\r\n");
    const test_support::Tree home = test_support::SnapshotTree(File("home"));
    struct Case {
        std::string directory;
        std::vector<std::string> verb;
        std::string message;  // empty: the verb runs
    };
    // The order of the rows matters: the directory empty must be refused by changes while it still
    // is empty, because the last row turns it into a machine.
    for (const Case& row :
         std::vector<Case>{{"TYPO", {"pending"}, "TYPO\" does not exist (setup-machine DIR init makes a machine)"},
                           {"TYPO", {"runs"}, "TYPO\" does not exist"},
                           {"empty", {"changes"}, "empty\" is an empty directory, no machine"},
                           {"home", {"init"}, "home\" is no machine directory (it holds other things)"},
                           {"home", {"mount", "A:", File("share").string()}, "home\" is no machine directory"},
                           {"home", {"export-registry", "-"}, "home\" is no machine directory"},
                           {"made", {"mount", "A:", File("share").string()}, ""},
                           {"empty", {"import-registry", File("one.reg").string()}, ""}}) {
        std::vector<std::string> arguments = {File(row.directory).string()};
        arguments.insert(arguments.end(), row.verb.begin(), row.verb.end());
        const RunResult result = RunTool(run_.Root(), arguments);
        const std::string what = testing::PrintToString(arguments);
        if (row.message.empty()) {
            EXPECT_EQ(result.exitCode, 0) << what << result.stdErr;
            EXPECT_TRUE(fs::is_directory(File(row.directory) / "dosdevices")) << what;
            continue;
        }
        EXPECT_EQ(result.exitCode, 2) << what;
        // The message begins with the directory's name, so File() puts the root path in front of
        // it and gives the full quoted path. Comparing only the start lets a row leave out the
        // rest of the message.
        EXPECT_TRUE(result.stdErr.starts_with("setup-machine: \"" + File(row.message).string()))
            << what << result.stdErr;
        // A single line shows that the usage text is not printed, although the exit code is the 2
        // of a usage error.
        EXPECT_EQ(std::count(result.stdErr.begin(), result.stdErr.end(), '\n'), 1) << result.stdErr;
    }
    EXPECT_FALSE(fs::exists(File("TYPO")));
    EXPECT_EQ(test_support::SnapshotTree(File("home")), home);
}

TEST_F(SetupMachine, InitMakesAMachineWithAnEmptyRegistry) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    EXPECT_TRUE(fs::is_directory(run_.DriveC() / "windows" / "system"));
    EXPECT_TRUE(fs::exists(run_.MachineDir() / "registry.db"));
    // A new registry has these keys and no values, and each key is followed by a blank line.
    // HKEY_CLASSES_ROOT gets no section of its own.
    EXPECT_EQ(ExportAll(), Crlf("REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Classes]\n\n[HKEY_CURRENT_USER]\n\n"));
}

TEST_F(SetupMachine, MountMakesADriveTheEngineReads) {
    WriteHostFile(File("share/readme.txt"), "x");
    // There is no init before this: mount makes the machine itself, and it takes the drive letter
    // in lower case.
    ASSERT_EQ(Tool({"mount", "e:", File("share").string()}).exitCode, 0);
    // The link must hold the absolute path, since a relative target would be resolved from
    // dosdevices and not from where the tool was run.
    EXPECT_EQ(fs::read_symlink(run_.MachineDir() / "dosdevices" / "e:"), fs::absolute(File("share")));
    // check puts the kind of thing it found into V, and message prints it to stderr, so the text
    // file below shows that the engine reached the share through E:.
    run_.WriteScript(Lines({"check V 'E:\\README.TXT'", "message '%V%'", "exit"}));
    EXPECT_EQ(run_.Run().stdErr, "SETUP: file\n");
    EXPECT_EQ(Tool({"mount", "F:", File("missing").string()}).exitCode, 1);
}

TEST_F(SetupMachine, RefusedImageExitsWith2AndChangesNothing) {
    test_support::FatImageBuilder disk;
    disk.AddFile(0, "ONE.TXT", "1");
    WriteHostFile(File("disk.img"), std::string(disk.Bytes().begin(), disk.Bytes().end()));
    // 2048 equal bytes have neither a FAT boot sector nor an ISO 9660 descriptor, so the image
    // must be refused for its content.
    WriteHostFile(File("junk.img"), std::string(2048, 'A'));
    ASSERT_EQ(Tool({"mount", "A:", File("disk.img").string()}).exitCode, 0);
    // Taken after the good image is mounted, so the comparison below also covers the mount of A:
    // that the refused one would have replaced.
    const test_support::Tree before = test_support::SnapshotTree(run_.MachineDir());

    const RunResult result = Tool({"mount", "A:", File("junk.img").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.stdErr, "setup-machine: cannot mount A: \"" + File("junk.img").string() +
                                 "\" is not a FAT or ISO 9660 disk image\n");
    EXPECT_EQ(test_support::SnapshotTree(run_.MachineDir()), before);
    // Beyond equal files, the engine must still be able to read ONE.TXT from the first image.
    run_.WriteScript(Lines({"check V 'A:\\ONE.TXT'", "message '%V%'", "exit"}));
    EXPECT_EQ(run_.Run().stdErr, "SETUP: file\n");
}

TEST_F(SetupMachine, ImportReportsTheFirstBadLineAndChangesNothing) {
    ASSERT_EQ(Tool({"init"}).exitCode, 0);
    const std::string before = ExportAll();
    WriteHostFile(File("bad.reg"), Crlf("REGEDIT4\n[HKEY_LOCAL_MACHINE\\New]\n\"a\"=\"1\"\n\"b\"=word:1\n\"c\"=bad\n"));
    const RunResult result = Tool({"import-registry", File("bad.reg").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, "setup-machine: " + File("bad.reg").string() +
                                 ":4: value data must be \"text\", dword:, hex: or hex(n):; nothing was imported\n");
    EXPECT_EQ(ExportAll(), before);
    EXPECT_EQ(Tool({"import-registry", File("missing.reg").string()}).exitCode, 1);
    EXPECT_EQ(Tool({"export-registry", "-", "HKEY_LOCAL_MACHINE\\Nowhere"}).exitCode, 1);
}

TEST_F(SetupMachine, ExportThenImportReproducesTheRegistry) {
    std::string bytes = "\"long\"=hex:";
    // The comma goes before each byte but the first. One operand has to be a std::string, because
    // two character pointers cannot be added.
    for (int i = 0; i < 100; ++i) bytes += (i ? "," : "") + std::string("ab");
    // This input ends its lines with a bare newline and has no blank lines between keys, so the
    // import must accept that as well as the CR LF form of an export. hex(7) is a list of strings:
    // 61,00 is a, 62,00 is b, and the last 00 closes the list.
    WriteHostFile(File("in.reg"),
                  "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Tavrin]\n@=\"default\"\n\"q\"=\"a \\\"b\\\" c\\\\\"\n"
                  "\"d\"=dword:deadbeef\n\"m\"=hex(7):61,00,62,00,00\n" +
                      bytes + "\n[HKEY_CLASSES_ROOT\\.mvx]\n@=\"Mavrex.Document\"\n[HKEY_CURRENT_USER\\Empty]\n");
    ASSERT_EQ(Tool({"import-registry", File("in.reg").string()}).exitCode, 0);
    ASSERT_EQ(Tool({"export-registry", File("out.reg").string()}).exitCode, 0);
    const std::string exported = ReadHostFile(File("out.reg"));
    // Without this the second import would land on top of the same values and the comparison would
    // hold even if it did nothing. The import makes the machine again.
    fs::remove_all(run_.MachineDir());
    ASSERT_EQ(Tool({"import-registry", File("out.reg").string()}).exitCode, 0);
    EXPECT_EQ(ExportAll(), exported);
    // What was imported under HKEY_CLASSES_ROOT is exported under Software\Classes of
    // HKEY_LOCAL_MACHINE, which is why the round trip compares two exports and not the export with
    // in.reg.
    EXPECT_NE(exported.find("[HKEY_LOCAL_MACHINE\\Software\\Classes\\.mvx]\r\n@=\"Mavrex.Document\"\r\n"),
              std::string::npos);
    EXPECT_NE(exported.find("\"d\"=dword:deadbeef\r\n"), std::string::npos);
}

TEST_F(SetupMachine, ScriptSniffsAndRegistersTheClient) {
    // The address and mask give the script a broadcast address to work out, and the two Bindings
    // keys give the registration two places to bind to.
    WriteHostFile(File("tcpip.reg"),
                  Crlf("REGEDIT4\n\n"
                       "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\NetTrans\\0000]\n"
                       "\"IPAddress\"=\"10.1.2.3\"\n\"IPMask\"=\"255.255.0.0\"\n\n"
                       "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000\\Bindings]\n\n"
                       "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001\\Bindings]\n\n"));
    ASSERT_EQ(Tool({"import-registry", File("tcpip.reg").string()}).exitCode, 0);
    // Sniff has to come first, because the ipaddr value further down uses %IPBROADCAST%. The
    // script itself creates only device 0000.
    run_.WriteScript(Lines({"process \"Sniff\"", "regkey mvx hklm 'Software\\Tavrin\\Mavrex\\MVXIP'",
                            "regcreatekey mvx", "regsetvalue mvx 'MapServerAddress' ipaddr '%IPBROADCAST%'",
                            "regkey dev hklm 'Enum\\Network\\MAVREX'", "regkey dev0 dev '0000'", "regcreatekey dev0",
                            "regsetvalue dev0 'DeviceDesc' 'Mavrex client'", "process \"NdiRegister\" dev", "exit"}));
    const RunResult engine = run_.Run();
    EXPECT_EQ(engine.exitCode, 0) << engine.stdErr;
    ASSERT_EQ(Tool({"export-registry", File("out.reg").string(), "HKEY_LOCAL_MACHINE\\Enum\\Network"}).exitCode, 0);
    // With two bindings the registration needs two devices, so 0001 appears with the description
    // of 0000, and each Bindings key names its own device. Four backslashes in the source are two
    // in the .reg text, which stand for one in the name.
    EXPECT_EQ(ReadHostFile(File("out.reg")),
              Crlf("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Network]\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP]\n\n[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000]\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000\\Bindings]\n\"MAVREX\\\\0000\"=\"\"\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001]\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001\\Bindings]\n\"MAVREX\\\\0001\"=\"\"\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX]\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\n\"DeviceDesc\"=\"Mavrex client\"\n"
                   "\"Driver\"=\"NetClient\\\\0000\"\n\n"
                   "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001]\n\"DeviceDesc\"=\"Mavrex client\"\n"
                   "\"Driver\"=\"NetClient\\\\0000\"\n\n"));
    const RunResult product = Tool({"export-registry", "-", "HKLM\\Software\\Tavrin\\Mavrex\\MVXIP"});
    EXPECT_EQ(product.stdOut, Crlf("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\MVXIP]\n"
                                   "\"MapServerAddress\"=hex:0a,01,ff,ff\n\n"));
}

}  // namespace
}  // namespace setup_machine_test
