/*
 * Checks what one call of RunStep does with the script: skip lines that carry no command, expand
 * %variables%, cut the line into tokens, find the handler and judge its result. Most of this is a
 * table whose rows give a script, a number of steps, and the probe log and reports expected
 * afterwards. The probe commands record the tokens a handler receives, so the log shows both which
 * lines ran and how they were cut. Two single tests cover the debug echo and an error inside a
 * command line.
 */
#include "engine/RunStep.h"

#include "engine/ScriptRunFixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::FatalLine;
using testing::ScriptRunFixture;

struct StepCase {
    // Also becomes the test's name in gtest, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> lines;
    // Counts RunStep calls, not lines: one call may pass over several lines before it finds a
    // command.
    int steps;
    std::vector<std::string> probeLog;
    std::string reports;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }

// WithParamInterface instead of TestWithParam, because ScriptRunFixture already brings in gtest's
// Test base and a second one would clash.
class RunStepCaseTest : public ScriptRunFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RunStepCaseTest, CarriesOutTheExpectedCommands) {
    const StepCase& c = GetParam();
    LoadScript(c.lines);
    RunSteps(c.steps);
    EXPECT_EQ(ProbeLog(), c.probeLog);
    EXPECT_EQ(Reports(), c.reports);
    // A report and an exit request have to come together: an error without the request would let
    // the script run on, and a request without a report would end it silently.
    EXPECT_EQ(App().exitRequested, !c.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunStepCaseTest,
    ::testing::Values(
        StepCase{"SkippedLinesCostNoStep",
                 {"", ";comment", ":label", "   ", " \t\r", "   ; indented comment", "probe a", "probe b"},
                 1,
                 {"W(a) E"},
                 ""},
        StepCase{"OneCommandPerStep", {"probe 1", "probe 2", "probe 3"}, 2, {"N1 E", "N2 E"}, ""},
        StepCase{
            "ExpansionComesBeforeTokenizing", {"set V '\"a b\" c,d'", "probe %V%"}, 2, {"S\"a b W(c) D, W(d) E"}, ""},
        StepCase{"DoublePercentIsOnePercent", {"probe 100%%"}, 1, {"W(100%) E"}, ""},
        StepCase{"ExpansionCanNameTheCommand", {"set C PROBE", "%C% x"}, 2, {"W(x) E"}, ""},
        StepCase{"LineExpandedToNothingIsSkipped", {"set E ''", "%E%", "probe z"}, 2, {"W(z) E"}, ""},
        StepCase{"LineExpandedToACommentIsSkipped", {"set S ';'", "%S% probe no", "probe yes"}, 2, {"W(yes) E"}, ""},
        StepCase{"UnusedTokensAreExtraCharacters",
                 {"keep extra", "probe never"},
                 1,
                 {},
                 FatalLine(1, "Extra characters on line")},
        StepCase{"TrailingBlanksAreNoExtraCharacters", {"keep \t \r", "probe after"}, 2, {"W(after) E"}, ""},
        StepCase{"CodeZeroIgnoresTheRest", {"fail 0 extra, \"tokens\" 5", "probe b"}, 2, {"W(b) E"}, ""},
        StepCase{"HandlerCodeIsReported", {"fail 11"}, 1, {}, FatalLine(1, "Syntax error")},
        StepCase{
            "ErrorLineCountsSkippedLines", {"; c", "", ":l", "   ", "fail 11"}, 1, {}, FatalLine(5, "Syntax error")},
        // A line without "%" is cut once; running it again must give the same tokens, while
        // a line with "%" is expanded and cut every time it runs.
        StepCase{"RepeatedLineGivesTheSameTokens",
                 {"set NN 0", ":top", "probe a 'b c',5", "eval NN NN 1 +", "if 3 NN < then goto top"},
                 10,
                 {"W(a) S'b c D, N5 E", "W(a) S'b c D, N5 E", "W(a) S'b c D, N5 E"},
                 ""},
        StepCase{"RepeatedLineWithPercentIsExpandedEachTime",
                 {"set NN 0", ":top", "probe %NN% 'x'", "eval NN NN 1 +", "if 3 NN < then goto top"},
                 10,
                 {"N0 S'x E", "N1 S'x E", "N2 S'x E"},
                 ""},
        StepCase{"UnknownWord", {"frobnicate probe"}, 1, {}, FatalLine(1, "Unrecognized script command")},
        StepCase{"NumberFirst", {"5 probe"}, 1, {}, FatalLine(1, "Unrecognized script command")},
        StepCase{"StringFirst", {"\"probe\" x"}, 1, {}, FatalLine(1, "Unrecognized script command")},
        StepCase{"DelimiterFirst", {", probe"}, 1, {}, FatalLine(1, "Unrecognized script command")},
        StepCase{"IndentedColonIsNoLabel", {"   : probe"}, 1, {}, FatalLine(1, "Unrecognized script command")},
        StepCase{"EndOfScript",
                 {"probe a", "; trailing comment"},
                 2,
                 {"W(a) E"},
                 FatalLine(2, "Unexpected end of file on script")},
        StepCase{"BlockEndIsTheEnd",
                 {"probe a", "..", "probe b"},
                 2,
                 {"W(a) E"},
                 FatalLine(2, "Unexpected end of file on script")},
        StepCase{"EmptyScript", {}, 1, {}, FatalLine(0, "Unexpected end of file on script")},
        // The message box has been shown; the next line must not run behind it.
        StepCase{"ErrorInACommentStopsTheStep",
                 {"; 100% done", "probe never"},
                 1,
                 {},
                 FatalLine(1, "Unmatched '%' variable delimiters")},
        StepCase{"ErrorInALabelLineStopsTheStep",
                 {":50%", "probe never"},
                 1,
                 {},
                 FatalLine(1, "Unmatched '%' variable delimiters")},
        StepCase{"ErrorInAnIndentedCommentStopsTheStep",
                 {"   ; 100% done", "probe never"},
                 1,
                 {},
                 FatalLine(1, "Unmatched '%' variable delimiters")}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

using RunStepTest = ScriptRunFixture;

TEST_F(RunStepTest, EchoesTheExpandedCommandLineToTheDebugOutput) {
    LoadScript({"; comment", ":label", "set V x", "probe %V%"});
    // Has to be set after loading and before the steps. The echo then lands in the same text as
    // the error reports.
    App().debugMode = 1;
    RunSteps(2);
    // The comment and the label leave no trace, and the second line shows V already replaced by x.
    EXPECT_EQ(Reports(), "set V x\r\nprobe x\r\n");
}

TEST_F(RunStepTest, ErrorInACommandLinesExpansionStillRunsTheCommand) {
    // Unlike a comment or label line with the same error, a command line is still carried out,
    // with the lone "%" kept as text. The error is reported all the same.
    LoadScript({"probe 50%", "probe next"});
    RunSteps(1);
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(50%) E"});
    EXPECT_EQ(Reports(), FatalLine(1, "Unmatched '%' variable delimiters"));
}

}  // namespace
}  // namespace engine
