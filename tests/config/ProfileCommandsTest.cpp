// inifile, iniputvar, inigetvar and inigetsection through the built setup-engine.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kProfileNotNamed =
    "A profile name must be specified in an \"inifile\" command before the profile can be referenced.";

// A case holds its name, the script, the expected exit code and the expected error output.
class ProfileErrors : public testing::TestWithParam<ScriptCase> {};

TEST_P(ProfileErrors, EndTheRun) { ExpectScriptCase(GetParam()); }

// The built-in names must be written in lower case: "winini" is known, "WinIni" is not. An unknown
// name has its own message, while an argument that is missing or of the wrong kind is a syntax
// error. After a complete command, anything left over is reported as extra characters instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileErrors,
    testing::Values(
        ScriptCase{"InifileUnknownName", Lines({"inifile mine", "exit"}), 1, FatalLine(1, kProfileNotNamed)},
        ScriptCase{"InifileNamesAreCaseSensitive", Lines({"inifile WinIni", "exit"}), 1,
                   FatalLine(1, kProfileNotNamed)},
        ScriptCase{"InifileBuiltInNameAlone", Lines({"inifile winini", "inifile instinfoini", "exit"}), 0, ""},
        ScriptCase{"InifileNeedsAWord", Lines({"inifile 'x'", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"InifileUnknownAction", Lines({"inifile my 'C:\\a.ini' load reload", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"InifileStringEndsTheActions", Lines({"inifile my 'C:\\a.ini' load 'x'", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"IniputvarUnknownName", Lines({"iniputvar mine 's' 'k' 'v'", "exit"}), 1,
                   FatalLine(1, kProfileNotNamed)},
        ScriptCase{"IniputvarWithoutSection", Lines({"iniputvar winini", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"IniputvarWordForSection", Lines({"iniputvar winini s", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"InigetvarWithoutDefault", Lines({"inigetvar V winini 's' 'k'", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"InigetvarUnknownName", Lines({"inigetvar V mine 's' 'k' ''", "exit"}), 1,
                   FatalLine(1, kProfileNotNamed)},
        ScriptCase{"InigetvarExtraArgument", Lines({"inigetvar V winini 's' 'k' '' 'x'", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"InigetsectionUnknownName", Lines({"inigetsection mine 's'", "exit"}), 1,
                   FatalLine(1, kProfileNotNamed)},
        ScriptCase{"InigetsectionWithoutSection", Lines({"inigetsection winini", "exit"}), 1,
                   FatalLine(1, "Syntax error")}),
    ScriptCaseName());

class ProfileCommands : public testing::Test {
protected:
    // Sets up the machine before the script runs, since the first test reads SYSTEM.INI ahead of
    // its run.
    void SetUp() override { run_.InitMachine(); }

    void RunClean(const std::vector<std::string>& lines) { ExpectCleanRun(run_, lines); }
    fs::path C(const std::string& relative) const { return run_.DriveC() / relative; }
    std::string ReadC(const std::string& relative) const { return ReadHostFile(C(relative)); }

    EngineRun run_;
};

TEST_F(ProfileCommands, KeyByKeyEditsChangeOnlyTheirLines) {
    // Taken before the run, so the expected text is the original with three edits and any other
    // changed byte fails the test.
    const std::string before = ReadC("windows/SYSTEM.INI");
    // A section, key and value set the key; leaving out the value deletes it, as with oemansi.bin.
    // 'BOOT' and 'Shell' match without regard to case.
    RunClean({"iniputvar systemini 'BOOT' 'Shell' 'setup.exe'", "iniputvar systemini 'Vendor' 'ver' '1'",
              "iniputvar systemini 'keyboard' 'oemansi.bin'"});
    std::string expected = before;
    // 18 is the length of "shell=Explorer.exe". The key keeps the file's lower-case spelling, not
    // the script's "Shell".
    expected.replace(expected.find("shell=Explorer.exe"), 18, "shell=setup.exe");
    // 14 counts the twelve characters of "oemansi.bin=" and the line end, so the whole line goes.
    expected.erase(expected.find("oemansi.bin=\r\n"), 14);
    // A new section is set off from the text above by an empty line.
    expected += "\r\n[Vendor]\r\nver=1\r\n";
    EXPECT_EQ(ReadC("windows/SYSTEM.INI"), expected);
}

TEST_F(ProfileCommands, ValuesReachVariables) {
    // The quotes and the blank after them must not reach the variable, and the lookups below use
    // another case than the file.
    run_.WriteDriveCFile("app.ini", "[Paths]\r\nHome = \"C:\\App\" \r\nEmpty=\r\n");
    RunClean({"inifile app 'C:\\app.ini'", "inigetvar HOME app 'paths' 'HOME' 'none'",
              "inigetvar MISSING app 'paths' 'nokey' 'fallback'", "inigetvar SHELL systemini 'boot' 'shell' ''",
              "inigetsection app 'Paths'", "inigetsection app 'nowhere'", "writefile 'C:\\out.txt'",
              "%HOME%|%MISSING%|%SHELL%|%Empty%|%NOWHERE%", ".."});
    // The default is used only for the missing key. The last two fields are empty: one key has no
    // value, the other name comes from a section that does not exist.
    EXPECT_EQ(ReadC("out.txt"), "C:\\App|fallback|Explorer.exe||\r\n");
}

TEST_F(ProfileCommands, LoadedProfileChangesOnlyOnSave) {
    run_.WriteDriveCFile("app.ini", "[s]\r\nk=1\r\n");
    // After load, edits and reads work on memory, so V is 2 before anything is saved. The last
    // edit comes after the save and must be lost.
    RunClean({"inifile app 'C:\\app.ini' load", "iniputvar app 's' 'k' '2'", "inigetvar V app 's' 'k' ''",
              "writefile 'C:\\before.txt'", "%V%", "..", "inifile app save", "iniputvar app 's' 'k' 'unsaved'"});
    EXPECT_EQ(ReadC("before.txt"), "2\r\n");
    EXPECT_EQ(ReadC("app.ini"), "[s]\r\nk=2\r\n");
}

TEST_F(ProfileCommands, LoadThenSaveWritesNothing) {
    // Bare newlines and no final line end make a rewrite visible: a save that wrote the lines out
    // with "\r\n" would change the file.
    run_.WriteDriveCFile("app.ini", "[s]\nk=1");
    RunClean({"inifile app 'C:\\app.ini' load save"});
    EXPECT_EQ(ReadC("app.ini"), "[s]\nk=1");
}

TEST_F(ProfileCommands, NewPathOfALoadedProfileTakesTheSave) {
    run_.WriteDriveCFile("old.ini", "[s]\r\nk=1\r\n");
    // Naming a new path keeps the loaded lines, including the unsaved "j", and changes only where
    // the save goes.
    RunClean({"inifile app 'C:\\old.ini' load", "iniputvar app 's' 'j' '2'", "inifile app 'C:\\new.ini' save"});
    EXPECT_EQ(ReadC("old.ini"), "[s]\r\nk=1\r\n");
    EXPECT_EQ(ReadC("new.ini"), "[s]\r\nk=1\r\nj=2\r\n");
}

TEST_F(ProfileCommands, UnloadGoesBackToTheFile) {
    run_.WriteDriveCFile("app.ini", "[s]\r\nk=1\r\n");
    // Unload drops the edit "memory", so the read gives the file's 1 again. The edit after it goes
    // straight to the file and needs no save.
    RunClean({"inifile app 'C:\\app.ini' load", "iniputvar app 's' 'k' 'memory'", "inifile app unload",
              "inigetvar V app 's' 'k' ''", "iniputvar app 's' 'j' 'direct'", "writefile 'C:\\v.txt'", "%V%", ".."});
    EXPECT_EQ(ReadC("v.txt"), "1\r\n");
    EXPECT_EQ(ReadC("app.ini"), "[s]\r\nk=1\r\nj=direct\r\n");
}

TEST_F(ProfileCommands, SectionDeletedInMemoryAndThroughTheFile) {
    run_.WriteDriveCFile("a.ini", "[keep]\r\nx=1\r\n[gone]\r\ny=2\r\n");
    run_.WriteDriveCFile("b.ini", "[keep]\r\nx=1\r\n[gone]\r\ny=2\r\n");
    // Profile "a" is edited in memory and saved, "b" directly in its file. Without a key,
    // iniputvar removes the section with its lines; with a key but no value it removes that key
    // and leaves the header, even when the section becomes empty.
    RunClean({"inifile a 'C:\\a.ini' load", "iniputvar a 'GONE'", "inifile a save", "inifile b 'C:\\b.ini'",
              "iniputvar b 'gone'", "iniputvar b 'keep' 'x'"});
    EXPECT_EQ(ReadC("a.ini"), "[keep]\r\nx=1\r\n");
    EXPECT_EQ(ReadC("b.ini"), "[keep]\r\n");
}

TEST_F(ProfileCommands, InstallationInformationBesideTheScript) {
    run_.WriteMediaFile("instinfo.ini", "[disks]\r\n1=\"Disk One\"\r\n");
    // No inifile command comes first: the name instinfoini is already bound to the file beside the
    // script, and INSTINFO holds its Windows path.
    RunClean({"inigetvar T instinfoini 'Disks' '1' ''", "writefile 'C:\\t.txt'", "%T%|%INSTINFO%", ".."});
    EXPECT_EQ(ReadC("t.txt"), "Disk One|D:\\instinfo.ini\r\n");
}

TEST_F(ProfileCommands, BadInputLosesNoUntouchedLine) {
    // Joins lines that a parser could trip over: control and high bytes, an unclosed section, 700
    // characters in one line, a lone carriage return and a NUL. The NUL is added as a counted
    // string because inside a literal it would end the text.
    const std::string bad = std::string("\x01\xff junk\r\n[open\r\n") + std::string(700, 'L') +
                            "\r\n[s]\rcr=only\r\n\r\nno equals\r\n" + std::string(1, '\0') + "nul\r\n";
    run_.WriteDriveCFile("bad.ini", bad);
    run_.WriteDriveCFile("direct.ini", bad);
    // The same edit goes through memory and directly to the file; both must keep the old bytes and
    // append the same section.
    RunClean({"inifile bad 'C:\\bad.ini' load", "iniputvar bad 'new' 'k' 'v'", "inifile bad save",
              "inifile direct 'C:\\direct.ini'", "iniputvar direct 'new' 'k' 'v'"});
    EXPECT_EQ(ReadC("bad.ini"), bad + "\r\n[new]\r\nk=v\r\n");
    EXPECT_EQ(ReadC("direct.ini"), bad + "\r\n[new]\r\nk=v\r\n");
}

TEST_F(ProfileCommands, ProfileThatIsADirectoryChangesNothing) {
    fs::create_directories(C("dir.ini"));
    // Neither the failed load nor the edits and the save end the script, and with nothing to read
    // the lookup gives its default.
    RunClean({"inifile d 'C:\\dir.ini' load", "iniputvar d 's' 'k' 'v'", "inifile d save unload",
              "iniputvar d 's' 'k' 'v'", "inigetvar V d 's' 'k' 'default'", "writefile 'C:\\v.txt'", "%V%", ".."});
    EXPECT_TRUE(fs::is_directory(C("dir.ini")));
    EXPECT_EQ(ReadC("v.txt"), "default\r\n");
}

}  // namespace
}  // namespace e2e
