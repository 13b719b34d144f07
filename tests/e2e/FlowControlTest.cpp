// goto, call, return and exit, and how the run ends.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Each row is a whole script with the exit code and the error output it must give. A message
// command shows up there as "title: text", so the order of these lines proves the order of
// execution: the nested calls print two, one, main because each return goes back to the latest
// call. Texts such as "not reached" sit behind a jump, an exit or a fatal error and must be
// absent. A run that reaches exit gives 0, while a fatal error or running out of script gives 1.
class FlowControl : public testing::TestWithParam<ScriptCase> {};

// The rows share this one body, so a new case needs only a new row in the table below.
TEST_P(FlowControl, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowControl,
    testing::Values(
        ScriptCase{"GotoMatchesLabelWithoutCase",
                   Lines({"goto Done", "message \"skipped\" \"T\"", ":done", "message \"reached\" \"T\"", "exit"}), 0,
                   "T: reached\n"},
        ScriptCase{"GotoUpperCaseFindsMixedCaseLabel",
                   Lines({"goto START", "exit", ":Start", "message \"reached\" \"T\"", "exit"}), 0, "T: reached\n"},
        ScriptCase{"CommandWordWithoutCase", Lines({"Goto START", "exit", ":start", "EXIT"}), 0, ""},
        ScriptCase{"LabelWithTrailingBlankUnreachable", Lines({"goto start", "exit", ":start ", "exit"}), 1,
                   FatalLine(1, "Label not found: start")},
        ScriptCase{"LabelNotFoundOnLineSeven",
                   Lines({"set A 1", "set A 2", "set A 3", "set A 4", "set A 5", "set A 6", "goto nowhere",
                          "message \"not reached\" \"T\"", "exit"}),
                   1, FatalLine(7, "Label not found: nowhere")},
        ScriptCase{"LabelNotFoundKeepsWrittenCase", Lines({"goto NoWhere", "exit"}), 1,
                   FatalLine(1, "Label not found: NoWhere")},
        ScriptCase{"GotoNumberIsSyntaxError", Lines({"goto 10", "exit", ":10", "exit"}), 1,
                   FatalLine(1, "Syntax error")},
        ScriptCase{"GotoStringIsSyntaxError", Lines({"goto \"end\"", ":end", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"GotoWithoutLabelIsSyntaxError", Lines({"goto", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"ExtraCharactersReportedWithLabelLine",
                   Lines({"goto next extra", "exit", "set A 1", ":next", "message \"not reached\" \"T\"", "exit"}), 1,
                   FatalLine(4, "Extra characters on line")},
        ScriptCase{"CallAndReturn",
                   Lines({"call sub", "message \"back\" \"T\"", "exit", ":sub", "message \"in\" \"T\"", "return"}), 0,
                   "T: in\nT: back\n"},
        ScriptCase{"CallMissingLabel", Lines({"call nowhere", "exit"}), 1, FatalLine(1, "Label not found: nowhere")},
        ScriptCase{"CallNumberIsSyntaxError", Lines({"call 5", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"ReturnWithEmptyStack", Lines({"set A 1", "return", "exit"}), 1,
                   FatalLine(2, "Script return stack is empty")},
        ScriptCase{"ReturnExtraReportedWithCallLine",
                   Lines({"set A 1", "call sub", "message \"not reached\" \"T\"", "exit", ":sub", "return x"}), 1,
                   FatalLine(2, "Extra characters on line")},
        ScriptCase{
            "GotoOutOfCalledSectionKeepsReturnEntry",
            Lines({"call sub", "message \"after\" \"T\"", "exit", ":sub", "goto other", "exit", ":other", "return"}), 0,
            "T: after\n"},
        ScriptCase{"NestedCallsReturnInOrder",
                   Lines({"call one", "message \"main\" \"T\"", "exit", ":one", "call two", "message \"one\" \"T\"",
                          "return", ":two", "message \"two\" \"T\"", "return"}),
                   0, "T: two\nT: one\nT: main\n"},
        ScriptCase{"CallToSectionEndingWithExit", Lines({"call sub", "message \"back\" \"T\"", ":sub", "exit"}), 0, ""},
        ScriptCase{"ExitIgnoresFollowingWords", Lines({"exit now, \"really\" 5"}), 0, ""},
        ScriptCase{"ExitStopsTheRun", Lines({"exit", "message \"not reached\" \"T\""}), 0, ""},
        ScriptCase{"RunningOffTheEnd", Lines({"set A 1", "set B 2"}), 1,
                   FatalLine(2, "Unexpected end of file on script")},
        ScriptCase{"EmptyScript", "", 1, FatalLine(0, "Unexpected end of file on script")},
        ScriptCase{"LabelOnLastLineLeadsToEnd", Lines({"goto end", "exit", ":end"}), 1,
                   FatalLine(3, "Unexpected end of file on script")},
        ScriptCase{"BlockEndStopsReading", Lines({"set A 1", "..", "exit"}), 1,
                   FatalLine(2, "Unexpected end of file on script")},
        ScriptCase{"ExpandedBlockEndStopsReading", Lines({"set D \".\"", "%D%%D%", "exit"}), 1,
                   FatalLine(2, "Unexpected end of file on script")},
        ScriptCase{"DuplicateLabelReportedAtSecondLabelLine",
                   Lines({"goto twice", ":twice", "set A 1", ":TWICE", "exit"}), 1, FatalLine(4, "Duplicate label")},
        ScriptCase{"IndentedLabelIsNoLabel", Lines({"goto x", "  :x", "exit"}), 1, FatalLine(1, "Label not found: x")},
        ScriptCase{"FatalErrorStopsFurtherCommands", Lines({"goto nowhere", "message \"not reached\" \"T\"", "exit"}),
                   1, FatalLine(1, "Label not found: nowhere")}),
    ScriptCaseName());

}  // namespace
}  // namespace e2e
