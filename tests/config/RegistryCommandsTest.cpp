// The registry commands through the built setup-engine, with the registry set up and read
// back as REGEDIT4 text.
#include "tests/support/MachineRegistry.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

using platform::registry::testing::ExportFrom;
using platform::registry::testing::ImportInto;

// Runs registry commands in scripts and judges them by exit code, standard error and the registry
// as REGEDIT4 text. The table of cases covers scripts that end with an error and those that must
// pass over a problem in silence. The second fixture covers what the commands do to data: a test
// may import a starting registry, runs one or more scripts on the same machine, then exports a key
// or shows variables in a message box. Key names given by regkey live only within a run, while the
// registry itself carries over to the next.
class RegistryErrors : public testing::TestWithParam<ScriptCase> {};

// The last two fields of a case are the expected exit code and standard error; the number given to
// FatalLine is the script line where the run must stop.
TEST_P(RegistryErrors, EndTheRun) { ExpectScriptCase(GetParam()); }

// Some cases depend on the order of checks: an undefined key is reported before the bad data word
// after it, and regsetdefault does not look at the rest of its line once the value exists. regkey
// with a name alone removes the definition, so the third line of that case fails, and the
// predefined hkcu can be removed the same way. Into a missing key, text and numbers end the run,
// but ipaddr and bytes are dropped silently with exit code 0. The 300-character name is over the
// registry's limit of 255 for a key name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryErrors,
    testing::Values(
        ScriptCase{"RegkeyNeedsAWord", Lines({"regkey 'k'", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"RegkeyBaseNeedsASubkey", Lines({"regkey k hklm", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"RegkeyUnknownBase", Lines({"regkey k nokey 'A'", "exit"}), 1,
                   FatalLine(1, "Invalid base key: nokey")},
        ScriptCase{"RegkeyNamesAreCaseSensitive", Lines({"regkey k HKLM 'A'", "exit"}), 1,
                   FatalLine(1, "Invalid base key: HKLM")},
        ScriptCase{"RegkeyAloneUndefines", Lines({"regkey k hklm 'Software'", "regkey k", "regcreatekey k", "exit"}), 1,
                   FatalLine(3, "Undefined registry key: k")},
        ScriptCase{"RootsCanBeUndefined", Lines({"regkey hkcu", "regkey k hkcu 'A'", "exit"}), 1,
                   FatalLine(2, "Invalid base key: hkcu")},
        ScriptCase{"RegcreatekeyUndefined", Lines({"regcreatekey k", "exit"}), 1,
                   FatalLine(1, "Undefined registry key: k")},
        ScriptCase{"RegcreatekeyFails",
                   Lines({"regkey k hklm '" + std::string(300, 'n') + "'", "regcreatekey k", "exit"}), 1,
                   FatalLine(2, "Error creating registry key: k")},
        ScriptCase{"RegdeletekeyUndefined", Lines({"regdeletekey k", "exit"}), 1,
                   FatalLine(1, "Undefined registry key: k")},
        ScriptCase{"RegdeletekeyMissingIsSilent", Lines({"regkey k hklm 'Software\\None'", "regdeletekey k", "exit"}),
                   0, ""},
        ScriptCase{"RegdeletevalueNeedsAString", Lines({"regdeletevalue hklm v", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"RegqueryvalueUndefined", Lines({"regqueryvalue V k 'v'", "exit"}), 1,
                   FatalLine(1, "Undefined registry key: k")},
        ScriptCase{"RegqueryvalueNeedsAString", Lines({"regqueryvalue V hklm v", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"RegsetvalueUndefinedBeforeSyntax", Lines({"regsetvalue k v", "exit"}), 1,
                   FatalLine(1, "Undefined registry key: k")},
        ScriptCase{"RegsetvalueNoData", Lines({"regsetvalue hklm 'v'", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"RegsetvalueUnknownWord", Lines({"regsetvalue hklm 'v' words 1", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"RegsetvalueBytesWithoutNumbers", Lines({"regsetvalue hklm 'v' bytes", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"RegsetvalueIpaddrNeedsAString", Lines({"regsetvalue hklm 'v' ipaddr 1", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"RegsetvalueIntoMissingKey",
                   Lines({"regkey k hklm 'Software\\None'", "regsetvalue k 'v' 'x'", "exit"}), 1,
                   FatalLine(2, "RegSetValue failed: k: v")},
        ScriptCase{"RegsetvalueNumberIntoMissingKey",
                   Lines({"regkey k hklm 'Software\\None'", "regsetvalue k 'v' 5", "exit"}), 1,
                   FatalLine(2, "RegSetValue failed: k: v")},
        ScriptCase{"RegsetvalueIpaddrIntoMissingKeyIsSilent",
                   Lines({"regkey k hklm 'Software\\None'", "regsetvalue k 'v' ipaddr '1.2.3.4'",
                          "regsetvalue k 'w' bytes 1 2", "exit"}),
                   0, ""},
        ScriptCase{"RegsetvalueExtraArgument", Lines({"regsetvalue hklm 'v' 'x' 'y'", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"RegsetdefaultOnExistingValueIgnoresTheRest",
                   Lines({"regsetvalue hklm 'v' 'x'", "regsetdefault hklm 'v' no such words 'at all'", "exit"}), 0, ""},
        ScriptCase{"RegsetdefaultUndefined", Lines({"regsetdefault k 'v' 'x'", "exit"}), 1,
                   FatalLine(1, "Undefined registry key: k")}),
    ScriptCaseName());

class RegistryCommands : public testing::Test {
protected:
    // Some tests import registry text before the engine has run, so the machine is set up here and
    // not left to the first run.
    void SetUp() override { run_.InitMachine(); }

    void RunClean(const std::vector<std::string>& lines) { ExpectCleanRun(run_, lines); }
    // The message box lines a run shows (captioned with the program's name).
    std::string Messages(const std::vector<std::string>& lines) {
        std::vector<std::string> all = lines;
        // The exit is added here, so callers pass only the commands they test.
        all.push_back("exit");
        run_.WriteScript(Lines(all));
        const RunResult result = run_.Run();
        ExpectEndedNormally(result);
        EXPECT_EQ(result.exitCode, 0);
        return result.stdErr;
    }

    EngineRun run_;
};

TEST_F(RegistryCommands, KeysDerivedFromKeysNameTheirPaths) {
    // k2 extends k to Software\A\B, while the leading backslash makes k3 start again at the root
    // of k, giving C under HKEY_LOCAL_MACHINE. A derived key takes its path when it is defined:
    // pointing k at hkcu afterwards does not move k2 or k3.
    RunClean({"regkey k hklm 'Software\\A'", "regkey k2 k 'B'", "regkey k3 k '\\C'", "regcreatekey k2",
              "regcreatekey k3", "regkey k hkcu 'Other'", "regsetvalue k2 'v' 'in B'", "regsetvalue k3 'v' 1"});
    // Software\A was never created by name; it appears, without values, because creating k2 made
    // the keys above it.
    EXPECT_EQ(ExportFrom(run_.MachineDir(), "HKEY_LOCAL_MACHINE\\Software\\A"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\n[HKEY_LOCAL_MACHINE\\Software\\A\\B]\n"
              "\"v\"=\"in B\"\n\n");
    EXPECT_EQ(ExportFrom(run_.MachineDir(), "HKEY_LOCAL_MACHINE\\C"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\C]\n\"v\"=dword:00000001\n\n");
}

TEST_F(RegistryCommands, SetValueWritesEachKindOfData) {
    // Only the low byte of a number is stored, so 256 becomes 00. An address with a part above 255
    // does not stop the run but is stored as four zero bytes. regsetdefault leaves the existing
    // text alone and writes only the new value. The kind words are taken in any case, as BYTES and
    // IpAddr show.
    RunClean({"regkey k hkcu 'K'", "regcreatekey k", "regsetvalue k 'text' 'C:\\Mavrex'", "regsetvalue k 'n' 0x10",
              "regsetvalue k 'b' BYTES 1 2 256", "regsetvalue k 'ip' IpAddr '192.168.0.1'",
              "regsetvalue k 'bad' ipaddr '1.2.256.4'", "regsetdefault k 'text' 'other'", "regsetdefault k 'new' 7"});
    EXPECT_EQ(ExportFrom(run_.MachineDir(), "HKEY_CURRENT_USER\\K"),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"text\"=\"C:\\\\Mavrex\"\n\"n\"=dword:00000010\n"
              "\"b\"=hex:01,02,00\n\"ip\"=hex:c0,a8,00,01\n\"bad\"=hex:00,00,00,00\n\"new\"=dword:00000007\n\n");
}

TEST_F(RegistryCommands, QueryValueReadsTextNumbersAndDefaults) {
    ImportInto(run_.MachineDir(),
               "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Q]\n\"all\"=dword:ffffffff\n\"ip\"=hex:0a,00,00,01\n"
               "\"s\"=\"text\"\n\"b3\"=hex:01,02,03\n\"x\"=hex(2):41,00\n");
    // Numbers print as signed, so ffffffff gives -1. Four binary bytes count as a number, lowest
    // byte first: 0a,00,00,01 is 0x0100000A, or 16777226. Three bytes and the hex(2) value do not
    // count, so F and G get their defaults. A missing value without a default gives 0, and a
    // missing key gives the default instead of an error.
    EXPECT_EQ(Messages({"regkey q hklm 'Q'", "regqueryvalue A q 'all'", "regqueryvalue B q 'ip' 'default'",
                        "regqueryvalue C q 'S' 5", "regqueryvalue D q 'missing'", "regqueryvalue E q 'missing' 'dflt'",
                        "regqueryvalue F q 'b3' 'keep'", "regqueryvalue G q 'x' 9", "regkey none hklm 'None'",
                        "regqueryvalue H none 'v' 'nokey'", "message '%A%|%B%|%C%|%D%|%E%|%F%|%G%|%H%'"}),
              "SETUP: -1|16777226|text|0|dflt|keep|9|nokey\n");
}

TEST_F(RegistryCommands, DeleteKeyRemovesNestedTreesOnBothSystems) {
    // Windows NT refuses to delete a key that has subkeys, while Windows 95 deletes the whole tree
    // in one call; the command must give the same result on both.
    for (const std::string windows : {"--windows=95", "--windows=nt4"}) {
        // Imported anew in each round, because the round before deleted the tree.
        ImportInto(run_.MachineDir(),
                   "REGEDIT4\n[HKEY_LOCAL_MACHINE\\T\\A\\B\\C]\n\"v\"=\"x\"\n[HKEY_LOCAL_MACHINE\\T\\D]\n");
        run_.WriteScript(Lines({"regkey t hklm 'T'", "regdeletekey t", "exit"}));
        const RunResult result = run_.Run({windows});
        EXPECT_EQ(result.exitCode, 0) << windows;
        // Error 2 is the Windows code for a file or key that is not found, so the top key is gone
        // too, not just what was below it.
        EXPECT_EQ(ExportFrom(run_.MachineDir(), "HKEY_LOCAL_MACHINE\\T"), "<error 2>") << windows;
    }
}

TEST_F(RegistryCommands, DeleteValueRemovesOneValue) {
    ImportInto(run_.MachineDir(), "REGEDIT4\n[HKEY_LOCAL_MACHINE\\V]\n\"a\"=\"1\"\n\"b\"=\"2\"\n");
    // Value names ignore case, so 'A' removes a. Deleting a value that is not there has to pass
    // without a message.
    RunClean({"regkey v hklm 'V'", "regdeletevalue v 'A'", "regdeletevalue v 'missing'"});
    EXPECT_EQ(ExportFrom(run_.MachineDir(), "HKEY_LOCAL_MACHINE\\V"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\V]\n\"b\"=\"2\"\n\n");
}

TEST_F(RegistryCommands, ASecondRunSeesWhatTheFirstWrote) {
    RunClean({"regkey k hklm 'Software\\Persist'", "regcreatekey k", "regsetvalue k 'v' 'first run'"});
    // The second run must define k again, since only the registry outlives a run.
    EXPECT_EQ(Messages({"regkey k hklm 'Software\\Persist'", "regqueryvalue V k 'v'", "message '%V%'"}),
              "SETUP: first run\n");
}

}  // namespace
}  // namespace e2e
