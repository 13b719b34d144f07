// Scripts with dialogs run by the built setup-engine, headless: with the default buttons,
// with a written answers file, and recorded then replayed.
#include "tests/support/EngineRun.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using e2e::EngineRun;
using e2e::Lines;
using e2e::RunResult;

// WELCOMED saves the first status, since the second dialog overwrites DIALOGSTATUS. The mkdir
// leaves a directory on the drive, so a test can see which MAILDIR the script went on with.
const std::string kDialogScript = Lines({
    "set MAILDIR 'C:\\MAIL'",
    "dialog \"InstallDialog\" \"WELCOME\"",
    "set WELCOMED %DIALOGSTATUS%",
    "dialog \"QuickInput\" \"PELIMAR_MAIL_DIR\" 7 MAILDIR",
    "mkdir \"%MAILDIR%\"",
    "message \"%WELCOMED% %MAILDIR% %DIALOGSTATUS%\" \"Result\"",
    "exit",
});

// Checks that the program ended by itself, neither stopped by the time limit nor killed by a
// signal. Otherwise its exit code would say nothing about the script.
void ExpectEnded(const RunResult& result) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
}

TEST(DialogScriptRunTest, DefaultButtons) {
    EngineRun run;
    run.WriteScript(kDialogScript);
    const RunResult result = run.Run();
    ExpectEnded(result);
    EXPECT_EQ(result.exitCode, 0);
    // The default button of the second dialog is OK with the text unchanged, so MAILDIR stays
    // C:\MAIL. The last line reads WELCOMED, MAILDIR and DIALOGSTATUS in that order.
    EXPECT_EQ(result.stdErr, "Dialog WELCOME: 1\nDialog PELIMAR_MAIL_DIR: 1\nResult: 1 C:\\MAIL 1\n");
    EXPECT_TRUE(std::filesystem::is_directory(run.DriveC() / "MAIL"));
}

TEST(DialogScriptRunTest, AnswersFileTypesAndPresses) {
    EngineRun run;
    run.WriteScript(kDialogScript);
    const auto answers = run.Root() / "answers.ini";
    // Sections are numbered in the order in which things appear. In section 2 the text is typed,
    // then button 2 (Cancel) is pressed, which opens the box of section 3; its answer 7 (No)
    // returns to the dialog, and button 1 closes it.
    e2e::WriteHostFile(answers, Lines({
                                    "[1]",
                                    "dialog=WELCOME",
                                    "button=1",
                                    "[2]",
                                    "dialog=PELIMAR_MAIL_DIR",
                                    "text.130=C:\\POST",
                                    "pressed=2",
                                    "button=1",
                                    "[3]",
                                    "caption=Cancel",
                                    "text=Do you want to cancel setup?",
                                    "button=7",
                                }));
    const RunResult result = run.Run({"--answers=" + answers.string()});
    ExpectEnded(result);
    EXPECT_EQ(result.exitCode, 0);
    // The output follows the order of closing, so the box of section 3 comes before the dialog of
    // section 2.
    EXPECT_EQ(result.stdErr,
              "Dialog WELCOME: 1\nCancel: Do you want to cancel setup?\nDialog PELIMAR_MAIL_DIR: 1\n"
              "Result: 1 C:\\POST 1\n");
    EXPECT_TRUE(std::filesystem::is_directory(run.DriveC() / "POST"));
}

TEST(DialogScriptRunTest, AnsweredCancelEndsTheRun) {
    EngineRun run;
    run.WriteScript(kDialogScript);
    const auto answers = run.Root() / "answers.ini";
    // Button 2 cancels the first dialog and 6 (Yes) confirms it. No section is needed for the
    // second dialog, as the run ends before it.
    e2e::WriteHostFile(answers, Lines({"[1]", "dialog=WELCOME", "button=2", "[2]", "caption=Cancel",
                                       "text=Do you want to cancel setup?", "button=6"}));
    const RunResult result = run.Run({"--answers=" + answers.string()});
    ExpectEnded(result);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, "Cancel: Do you want to cancel setup?\nDialog WELCOME: 2\n");
}

// A recorded run replays to the same dialogs, answers and files.
TEST(DialogScriptRunTest, RecordedRunReplays) {
    EngineRun recorded;
    recorded.WriteScript(kDialogScript);
    const auto answers = recorded.Root() / "answers.ini";
    // Nothing answers this run, so the default buttons are what gets recorded.
    const RunResult first = recorded.Run({"--record=" + answers.string()});
    ExpectEnded(first);
    ASSERT_EQ(first.exitCode, 0);
    const std::string file = e2e::ReadHostFile(answers);
    EXPECT_NE(file.find("dialog=PELIMAR_MAIL_DIR"), std::string::npos) << file;
    // The edit's text is recorded although nobody typed in it.
    EXPECT_NE(file.find("text.130=C:\\MAIL"), std::string::npos) << file;

    // A second machine starts without the MAIL directory, so finding it there later proves that
    // the replay made it. The answers file still lies under the first machine's root, so recorded
    // must live until the replay is over.
    EngineRun replayed;
    replayed.WriteScript(kDialogScript);
    const RunResult second = replayed.Run({"--answers=" + answers.string()});
    ExpectEnded(second);
    EXPECT_EQ(second.exitCode, first.exitCode);
    EXPECT_EQ(second.stdErr, first.stdErr);
    EXPECT_TRUE(std::filesystem::is_directory(replayed.DriveC() / "MAIL"));
}

// An answers file that expects another dialog stops the replay instead of answering wrongly.
TEST(DialogScriptRunTest, ReplayMeetingAnotherDialogStops) {
    EngineRun run;
    run.WriteScript(kDialogScript);
    const auto answers = run.Root() / "answers.ini";
    // The script opens WELCOME first, so the very first section already disagrees.
    e2e::WriteHostFile(answers, Lines({"[1]", "dialog=CONFIRM_DEST", "button=1"}));
    const RunResult result = run.Run({"--answers=" + answers.string()});
    ExpectEnded(result);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr.find("Result:"), std::string::npos) << result.stdErr;
    // The mkdir comes after both dialogs, so a missing directory shows that the script did not go
    // on.
    EXPECT_FALSE(std::filesystem::exists(run.DriveC() / "MAIL"));
}

TEST(DialogScriptRunTest, AMismatchEndsTheRunWithTheLogComplete) {
    EngineRun run;
    // Two log lines come before the dialog and one after it, so the file shows how far the script
    // went and whether earlier lines were kept.
    run.WriteScript(Lines({
        "logfile \"C:\\run.log\" \"wt\"",
        "log \"first\"",
        "log \"second\"",
        "dialog \"InstallDialog\" \"WELCOME\"",
        "log \"after the dialog\"",
        "exit",
    }));
    const auto answers = run.Root() / "answers.ini";
    e2e::WriteHostFile(answers, Lines({"[1]", "dialog=CONFIRM_DEST", "button=1"}));
    const RunResult result = run.Run({"--answers=" + answers.string()});
    ExpectEnded(result);
    EXPECT_EQ(result.exitCode, 1);
    const std::size_t mismatch =
        result.stdErr.find("expects dialog \"CONFIRM_DEST\" in section [1], but the run shows dialog \"WELCOME\"");
    ASSERT_NE(mismatch, std::string::npos) << result.stdErr;
    // A host line, as every other one, names the program.
    const std::size_t lineStart = result.stdErr.rfind('\n', mismatch);
    // The line begins after the last newline before the match, or at 0 if there is none; 14 is the
    // length of "setup-engine: ".
    EXPECT_EQ(result.stdErr.compare(lineStart == std::string::npos ? 0 : lineStart + 1, 14, "setup-engine: "), 0)
        << result.stdErr;
    // Both earlier lines have reached the file, with CRLF endings, and the one after the dialog is
    // absent.
    EXPECT_EQ(e2e::ReadHostFile(run.DriveC() / "run.log"), "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace ui
