// The example media of the repository install end to end without a user.
#include "InstallRun.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;

TEST(Example, HelloInstallsItsFiles) {
    e2e::EngineRun run;
    const fs::path media = fs::path(test_support::SourceDir()) / "examples" / "hello";
    // The media is the repository's own directory and not the one of the run, so the arguments are
    // spelt out in full here.
    const e2e::RunResult result =
        run.RunRaw({"--machine=" + run.MachineDir().string(), "--media=" + media.string(), "--ui=headless"});
    e2e::ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    for (const char* file : {"readme.txt", "hello.ini", "docs/manual.txt"}) {
        // The media keeps its files flat: docs/manual.txt on the machine is compared with
        // files/manual.txt, so the script has to make the subdirectory.
        const std::string name = fs::path(file).filename().string();
        EXPECT_EQ(e2e::ReadHostFile(run.DriveC() / "HELLO" / file), e2e::ReadHostFile(media / "files" / name)) << file;
    }
}

}  // namespace
}  // namespace install::test
