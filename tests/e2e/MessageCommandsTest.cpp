// message, title and helpfile; headless boxes take their default button.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// One row of the style table: the number given to the message command and the button id that must
// come back when nobody is there to press anything.
struct MessageStyleCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    std::string name;
    // The script receives this in decimal through std::to_string, so a row written as 0x101 puts
    // "message 257" in the script.
    int style;
    int pressed;  // the default button's id, which DIALOGSTATUS receives
};

// GoogleTest finds this by argument lookup and uses it to describe the row in a failure, instead
// of dumping the bytes of the struct.
void PrintTo(const MessageStyleCase& styleCase, std::ostream* out) { *out << "message " << styleCase.style; }

class MessageStyle : public testing::TestWithParam<MessageStyleCase> {};

TEST_P(MessageStyle, DefaultButtonSetsDialogStatus) {
    EngineRun run;
    // DIALOGSTATUS starts as 'unset' so that a box that stored nothing would show that word and
    // fail. The second message expands the variable before its own box is answered, so it shows
    // the id left by the first box.
    run.WriteScript(
        Lines({"set DIALOGSTATUS 'unset'", "message " + std::to_string(GetParam().style) + " \"Go?\" \"Box\"",
               "message \"%DIALOGSTATUS%\" \"Status\"", "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    // Each box appears on stderr as "caption: text". Style 0x103 must give "Box: Go?" and then
    // "Status: 7".
    EXPECT_EQ(result.stdErr, "Box: Go?\nStatus: " + std::to_string(GetParam().pressed) + "\n");
    EXPECT_EQ(result.exitCode, 0);
}

// The low digit picks the button set, and 0x100 or 0x200 moves the default to the second or third
// button; icon bits such as 0x20 and 0x30 do not change the answer. Style 292 is 0x124: set 4 is
// Yes and No, 0x100 selects the second, so the id is 7.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageStyle,
    testing::Values(MessageStyleCase{"Ok", 0, 1}, MessageStyleCase{"OkCancel", 1, 1},
                    MessageStyleCase{"OkCancelSecondDefault", 0x101, 2}, MessageStyleCase{"AbortRetryIgnore", 2, 3},
                    MessageStyleCase{"AbortRetryIgnoreSecondDefault", 0x102, 4},
                    MessageStyleCase{"AbortRetryIgnoreThirdDefault", 0x202, 5}, MessageStyleCase{"YesNoCancel", 3, 6},
                    MessageStyleCase{"YesNoCancelSecondDefault", 0x103, 7},
                    MessageStyleCase{"YesNoCancelThirdDefault", 0x203, 2}, MessageStyleCase{"YesNo", 4, 6},
                    MessageStyleCase{"YesNoQuestion", 36, 6}, MessageStyleCase{"YesNoQuestionSecondDefault", 292, 7},
                    MessageStyleCase{"RetryCancel", 5, 4}, MessageStyleCase{"RetryCancelSecondDefault", 0x105, 2},
                    MessageStyleCase{"OkWithIcon", 0x30, 1}, MessageStyleCase{"HexStyle", 0x24, 6}),
    [](const testing::TestParamInfo<MessageStyleCase>& info) { return info.param.name; });

class DialogCommands : public testing::TestWithParam<ScriptCase> {};

TEST_P(DialogCommands, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Where the first string is valid but something follows the last argument, the box is shown before
// "Extra characters on line" ends the run, so the expected stderr holds both. A doubled percent
// sign is reduced to one by variable expansion, and what is left, such as %s, must come out as
// plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogCommands,
    testing::Values(
        ScriptCase{"ProceedQuestionAnswersYes",
                   Lines({"message 36 \"Proceed?\" \"Setup\"", "ifeq '%DIALOGSTATUS%' '6' exit", "goto nowhere"}), 0,
                   "Setup: Proceed?\n"},
        ScriptCase{"CaptionDefaultsToProgramName", Lines({"message \"Done\"", "message \"%DIALOGSTATUS%\"", "exit"}), 0,
                   "SETUP: Done\nSETUP: 1\n"},
        ScriptCase{"TextIsNotAFormat", Lines({"message \"%%s %%d 100%%\" \"%%s\"", "exit"}), 0, "%s: %s %d 100%\n"},
        ScriptCase{"LongTextIsShownWhole", Lines({"message \"" + std::string(300, 'm') + "\" \"T\"", "exit"}), 0,
                   "T: " + std::string(300, 'm') + "\n"},
        ScriptCase{"MessageWithoutText", Lines({"message", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"MessageStyleWithoutText", Lines({"message 36", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"MessageWordText", Lines({"message Done", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"MessageWordCaptionIsExtra", Lines({"message \"Done\" Caption", "exit"}), 1,
                   "SETUP: Done\n" + FatalLine(1, "Extra characters on line")},
        ScriptCase{"MessageThirdStringIsExtra", Lines({"message \"a\" \"b\" \"c\"", "exit"}), 1,
                   "b: a\n" + FatalLine(1, "Extra characters on line")},
        ScriptCase{"TitleSetsNothingVisibleHeadless", Lines({"title \"My Product Setup\"", "exit"}), 0, ""},
        ScriptCase{"TitleNumber", Lines({"title 5", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"TitleMissing", Lines({"title", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"TitleTwoStrings", Lines({"title \"a\" \"b\"", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"HelpfileNamed", Lines({"helpfile \"D:\\setup.hlp\"", "exit"}), 0, ""},
        ScriptCase{"HelpfileWord", Lines({"helpfile setup.hlp", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"HelpfileNumber", Lines({"helpfile 5", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"HelpfileMissing", Lines({"helpfile", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"HelpfileExtra", Lines({"helpfile \"a.hlp\" x", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")}),
    ScriptCaseName());

}  // namespace
}  // namespace e2e
