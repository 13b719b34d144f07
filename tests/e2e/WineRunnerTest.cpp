// A Windows program started through a runner named wine: it gets the machine as
// WINEPREFIX and the registry as Wine's files, and what it writes there comes back.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Stands in for Wine: records what the program would find, then writes a key into
// system.reg as Wine's server does when the program sets a value.
constexpr const char* kWine =
    "#!/bin/sh\n"
    "grep -c '^\"Before\"=\"written by the script\"$' \"$WINEPREFIX/system.reg\" > seen.txt\n"
    "printf '%s\\n%s\\n' \"$WINEPREFIX\" \"$1\" >> seen.txt\n"
    "printf '\\n[Software\\\\\\\\Tavrin\\\\\\\\FromProgram] 0\\n\"Answer\"=\"42\"\\n' >> \"$WINEPREFIX/system.reg\"\n";
// Wine's server saves the registry when it ends; the engine waits for that.
constexpr const char* kWineServer = "#!/bin/sh\nprintf '[%s]\\n' \"$*\" >> \"$(dirname \"$0\")/server.txt\"\n";

TEST(WineRunner, TheProgramSeesTheScriptsKeysAndTheScriptSeesTheProgramsKeys) {
    EngineRun run;
    for (const auto& [name, text] : {std::pair{"runner/wine", kWine}, std::pair{"runner/wineserver", kWineServer}}) {
        run.WriteMediaFile(name, text);
        fs::permissions(run.MediaDir() / name, fs::perms::owner_all, fs::perm_options::add);
    }
    run.WriteMediaFile("PROG.EXE", "MZ\x90");
    run.WriteScript(
        Lines({"regkey k hklm 'Software\\Tavrin'", "regcreatekey k", "regsetvalue k 'Before' 'written by the script'",
               "spawn 'D:\\PROG.EXE'", "regkey p hklm 'Software\\Tavrin\\FromProgram'",
               "regqueryvalue ANSWER p 'Answer' 'none'", "writefile 'C:\\answer.txt' 'wb'", "%ANSWER%", "..", "exit"}));
    const RunResult result =
        run.Run({"--exe-runner=" + (run.MediaDir() / "runner" / "wine").string(), run.AllowMediaWrites()});
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(ReadHostFile(run.MediaDir() / "seen.txt"),
              "1\n" + fs::absolute(run.MachineDir()).string() + "\n" + (run.MediaDir() / "PROG.EXE").string() + "\n");
    EXPECT_EQ(ReadHostFile(run.MediaDir() / "runner" / "server.txt"), "[-w]\n");
    EXPECT_EQ(ReadHostFile(run.DriveC() / "answer.txt"), "42\n");
}

TEST(WineRunner, OtherRunnersLeaveWinesFilesAlone) {
    EngineRun run;
    run.WriteMediaFile("runner/emulator", "#!/bin/sh\nprintf '%s\\n' \"${WINEPREFIX-unset}\" > seen.txt\n");
    fs::permissions(run.MediaDir() / "runner/emulator", fs::perms::owner_all, fs::perm_options::add);
    run.WriteMediaFile("PROG.EXE", "MZ\x90");
    run.WriteScript(Lines({"spawn 'D:\\PROG.EXE'", "exit"}));
    const RunResult result =
        run.Run({"--exe-runner=" + (run.MediaDir() / "runner" / "emulator").string(), run.AllowMediaWrites()},
                {"WINEPREFIX=/elsewhere"});
    ExpectEndedNormally(result);
    EXPECT_EQ(ReadHostFile(run.MediaDir() / "seen.txt"), "/elsewhere\n");
    EXPECT_FALSE(fs::exists(run.MachineDir() / "system.reg"));
}

}  // namespace
}  // namespace e2e
