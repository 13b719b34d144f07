/*
 * Drives goto, call, return and exit by loading short scripts and running a fixed number of
 * commands. Probe commands log their arguments, so the log shows which lines ran and in what
 * order, and the collected reports show which line each error was charged to. Stepping goes on
 * after a fatal error, which makes it possible to see where an error left the script position and
 * the return stack.
 */
#include "engine/FlowCommands.h"

#include "engine/ScriptRunFixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::FatalLine;
using testing::ScriptRunFixture;

// The steps count executed commands, jumps included; label lines that are passed over do not
// count. An empty reports string demands that nothing was reported.
struct FlowCase {
    const char* name;
    std::vector<std::string> lines;
    int steps;
    std::vector<std::string> probeLog;
    std::string reports;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const FlowCase& row, std::ostream* out) { *out << row.name; }

// The parameter comes through WithParamInterface because the fixture already brings gtest's Test
// base, which TestWithParam would add a second time.
class FlowCaseTest : public ScriptRunFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowCaseTest, JumpsAsExpected) {
    const FlowCase& c = GetParam();
    LoadScript(c.lines);
    RunSteps(c.steps);
    EXPECT_EQ(ProbeLog(), c.probeLog);
    EXPECT_EQ(Reports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowCaseTest,
    ::testing::Values(FlowCase{"GotoForwardAndBackward",
                               {"probe 1", "goto later", "probe skipped", ":back", "probe 3", "goto END", ":later",
                                "probe 2", "goto Back", ":End", "probe 4"},
                               7,
                               {"N1 E", "N2 E", "N3 E", "N4 E"},
                               ""},
                      // Labels ignore case as CharLower sees it: accented letters of code page 1252 too.
                      FlowCase{"LabelsIgnoreTheCaseOfAccentedLetters",
                               {"goto \xC9t\xC9", "probe skipped", ":\xE9T\xE9", "probe reached"},
                               2,
                               {"W(reached) E"},
                               ""},
                      FlowCase{
                          "GotoToTheLabelJustAhead", {"goto next", ":next", "probe reached"}, 2, {"W(reached) E"}, ""},
                      // The position stays, so the run (were it to go on) would continue after the goto.
                      FlowCase{"LabelNotFoundLeavesThePosition",
                               {"goto NoWhere", "probe next", ":nowhere2"},
                               2,
                               {"W(next) E"},
                               FatalLine(1, "Label not found: NoWhere")},
                      FlowCase{"GotoExtraIsReportedOnTheLabelLine",
                               {"goto next extra", "probe skipped", ":next", "probe after"},
                               2,
                               {"W(after) E"},
                               FatalLine(3, "Extra characters on line")},
                      FlowCase{"CallAndReturn",
                               {"call sub", "probe back", "exit", ":sub", "probe in", "return"},
                               4,
                               {"W(in) E", "W(back) E"},
                               ""},
                      FlowCase{"NestedCallsReturnInOrder",
                               {"call one", "probe main", "exit", ":one", "call TWO", "probe one", "return", ":two",
                                "probe two", "return"},
                               7,
                               {"W(two) E", "W(one) E", "W(main) E"},
                               ""},
                      // The entry of a call that was left by goto stays on the stack for a later return.
                      FlowCase{"GotoOutOfACallKeepsItsEntry",
                               {"call sub", "probe after", "exit", ":sub", "goto other", ":other", "return"},
                               4,
                               {"W(after) E"},
                               ""},
                      FlowCase{"CallToAMissingLabelHasPushedItsReturn",
                               {"call nowhere", "probe a", "return"},
                               4,
                               {"W(a) E", "W(a) E"},
                               FatalLine(1, "Label not found: nowhere")},
                      FlowCase{"ReturnOnAnEmptyStackLeavesThePosition",
                               {"probe a", "return", "probe b"},
                               3,
                               {"W(a) E", "W(b) E"},
                               FatalLine(2, "Script return stack is empty")},
                      FlowCase{"ReturnExtraIsReportedOnTheCallLineAfterReturning",
                               {"probe a", "call sub", "probe back", ":sub", "return x"},
                               4,
                               {"W(a) E", "W(back) E"},
                               FatalLine(2, "Extra characters on line")},
                      FlowCase{"ExitIgnoresWhatFollows", {"exit now, \"really\" 5", "probe b"}, 1, {}, ""}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// A label argument that is no word moves nothing and pushes nothing.
class BadLabelTest : public ScriptRunFixture, public ::testing::WithParamInterface<const char*> {};

// The labels :10 and :x exist, so a command that accepted a number or a string as its label would
// jump and log "jumped".
TEST_P(BadLabelTest, IsASyntaxErrorThatChangesNothing) {
    LoadScript({GetParam(), "probe next", "return", ":10", ":x", "probe jumped"});
    // The three steps are the bad command, the probe and the return. The return finds an empty
    // stack, which proves that a refused call pushed nothing.
    RunSteps(3);
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(next) E"});
    EXPECT_EQ(Reports(), FatalLine(1, "Syntax error") + FatalLine(3, "Script return stack is empty"));
}

// Goto and call get the same four kinds of bad argument: a number, a string, nothing at all, and a
// delimiter before the word. In "call ; x" the semicolon does not turn the rest into a comment
// that is let pass; it is a syntax error too.
INSTANTIATE_TEST_SUITE_P(Arguments, BadLabelTest,
                         ::testing::Values("goto 10", "goto \"x\"", "goto", "goto , x", "call 10", "call 'x'", "call",
                                           "call ; x"));

}  // namespace
}  // namespace engine
