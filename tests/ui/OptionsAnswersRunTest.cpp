// The options dialog run by the built setup-engine headless from an answers file: the
// directory typed, a component unchecked, the disk-space warning and the refusal box
// answered in sections of their own.
#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using e2e::Lines;
using e2e::RunResult;

const std::string kOptionsScript = Lines({
    "set VOL_NAME \"RETAIL\"",
    "dialog \"DestinationDirectories\" \"RETAIL_INSTALL_OPTIONS\" 20",
    "mkdir \"%DST%\\huge-%HUGE%-small-%SMALL%\"",
    "exit",
});

// More than any drive has, so that OK always shows the warning.
const std::string kInstallInfo = Lines({
    "[RETAIL.opts]",
    "HUGE=Huge,1,yes",
    "SMALL=Small,1,yes",
    "[HUGE.files]",
    "fudge=0x7FFFFFFFFF",
    "[SMALL.files]",
    "fudge=100",
});

class OptionsAnswersRunTest : public ::testing::Test {
protected:
    RunResult RunWith(const std::vector<std::string>& answerLines) {
        run.WriteScript(kOptionsScript);
        run.WriteMediaFile("instinfo.ini", kInstallInfo);
        run.InitMachine();
        run.WriteDriveCFile("AUTOEXEC.BAT", "rem\r\n");
        const auto answers = run.Root() / "answers.ini";
        e2e::WriteHostFile(answers, Lines(answerLines));
        return run.Run({"--answers=" + answers.string()});
    }
    e2e::EngineRun run;
};

TEST_F(OptionsAnswersRunTest, ChangeThenProceed) {
    const RunResult result = RunWith({
        "[1]", "dialog=RETAIL_INSTALL_OPTIONS", "text.1001=C:\\APPS", "check.110=0", "pressed=1", "button=1", "[2]",
        "dialog=#142", "button=2",         // "&Change": back to the options
        "[3]", "dialog=#142", "button=1",  // "&Proceed"
    });
    EXPECT_EQ(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(result.stdErr, "Dialog #142: 2\nDialog #142: 1\nDialog RETAIL_INSTALL_OPTIONS: 1\n");
    EXPECT_TRUE(std::filesystem::is_directory(run.DriveC() / "APPS" / "huge-yes-small-no"));
}

TEST_F(OptionsAnswersRunTest, ADirectoryThroughAFileIsRefusedWithItsBox) {
    const RunResult result = RunWith({
        "[1]",
        "dialog=RETAIL_INSTALL_OPTIONS",
        "text.1001=C:\\AUTOEXEC.BAT\\X",
        "button=1",
        "[2]",
        "dialog=#142",
        "button=1",
        "[3]",
        "caption=SETUP",
        "text=The destination directory you have specified cannot be created.  Please choose a different directory.",
        "button=1",
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stdErr.find("Dialog #142: 1\nSETUP: The destination directory you have specified cannot be "
                                 "created.  Please choose a different directory.\n"),
              std::string::npos)
        << result.stdErr;
    EXPECT_NE(result.stdErr.find("its button 1 left it open"), std::string::npos) << result.stdErr;
    EXPECT_FALSE(std::filesystem::exists(run.DriveC() / "AUTOEXEC.BAT" / "X"));
}

}  // namespace
}  // namespace ui
