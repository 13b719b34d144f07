// eval and if: the postfix calculator, its errors and the conditional command.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <cctype>

namespace e2e {
namespace {

// The expression is pasted behind "eval X " as it stands, and stored is the exact text X must hold
// afterwards, so "ff" and "255" are different results.
struct EvalCase {
    std::string name;
    std::string expression;
    std::string stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EvalCase. A failing row then shows its command instead of raw bytes.
void PrintTo(const EvalCase& evalCase, std::ostream* out) { *out << "eval X " << evalCase.expression; }

class EvalResult : public testing::TestWithParam<EvalCase> {};

TEST_P(EvalResult, StoresTheTopValueAsText) {
    EngineRun run;
    // NUM is there for the rows that use a variable as an operand. The brackets around %X% make
    // stray blanks or an empty value visible in the message.
    run.WriteScript(Lines({"set NUM 5", "eval X " + GetParam().expression, "message \"[%X%]\" \"X\"", "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    // Headless, a message appears on standard error as its title, a colon and its text. Comparing
    // the whole output also proves that no error was reported.
    EXPECT_EQ(result.stdErr, "X: [" + GetParam().stored + "]\n");
    EXPECT_EQ(result.exitCode, 0);
}

// Arithmetic takes the lower value first: "3 5 -" is 3 - 5 = -2. Comparisons start from the top:
// "3 5 <" asks whether 5 < 3 and gives 0. Results wrap at 32 bits, while decimal input that is too
// large saturates; 0xFFFFFFFF is read as -1. "0x10 010 +" is 16 + 8 = 24. Radix 2 to 36 prints the
// unsigned bit pattern, so -8 becomes octal 37777777770; 0, 1 and 37 give plain signed decimal.
// The remainder of the minimum by -1 has its own row because the plain C++ operation is undefined.
INSTANTIATE_TEST_SUITE_P(
    Operators, EvalResult,
    testing::Values(
        EvalCase{"Add", "2 3 +", "5"}, EvalCase{"SubtractLowerMinusTop", "3 5 -", "-2"},
        EvalCase{"Multiply", "6 7 *", "42"}, EvalCase{"DivideTruncates", "7 2 /", "3"},
        EvalCase{"DivideTruncatesTowardZero", "-7 2 /", "-3"}, EvalCase{"ModTakesSignOfLower", "-7 2 mod", "-1"},
        EvalCase{"ModPositive", "7 -2 MOD", "1"}, EvalCase{"And", "6 3 &", "2"}, EvalCase{"Or", "6 3 |", "7"},
        EvalCase{"Xor", "6 3 ^", "5"}, EvalCase{"EqualTrue", "2 2 =", "1"}, EvalCase{"EqualFalse", "2 3 =", "0"},
        EvalCase{"NotEqual", "2 3 !=", "1"}, EvalCase{"LessTestsTopAgainstLower", "3 5 <", "0"},
        EvalCase{"LessTrue", "5 3 <", "1"}, EvalCase{"GreaterTestsTopAgainstLower", "3 5 >", "1"},
        EvalCase{"LessOrEqualEqual", "3 3 <=", "1"}, EvalCase{"LessOrEqualFalse", "3 5 <=", "0"},
        EvalCase{"GreaterOrEqualTrue", "3 5 >=", "1"}, EvalCase{"GreaterOrEqualFalse", "5 3 >=", "0"},
        EvalCase{"NotOfZero", "0 !", "1"}, EvalCase{"NotOfNonZero", "5 !", "0"}, EvalCase{"Complement", "0 ~", "-1"},
        EvalCase{"DupIgnoresCase", "3 DUP *", "9"}, EvalCase{"Drop", "1 2 drop", "1"},
        EvalCase{"Swap", "1 2 swap -", "1"}, EvalCase{"NineValuesFit", "1 2 3 4 5 6 7 8 9 + + + + + + + +", "45"},
        EvalCase{"AdditionWraps", "2147483647 1 +", "-2147483648"},
        EvalCase{"MultiplicationWraps", "65536 65536 *", "0"},
        EvalCase{"SubtractionWraps", "-2147483648 1 -", "2147483647"},
        EvalCase{"HexAndOctalNumbers", "0x10 010 +", "24"}, EvalCase{"AllOnesHexIsMinusOne", "0xFFFFFFFF", "-1"},
        EvalCase{"LargeDecimalSaturates", "99999999999", "2147483647"},
        EvalCase{"LargeNegativeSaturates", "-99999999999", "-2147483648"}, EvalCase{"VariableByName", "NUM 1 +", "6"},
        EvalCase{"VariableNameIgnoresCase", "num num *", "25"}, EvalCase{"RadixSixteen", "255 16 radix", "ff"},
        EvalCase{"RadixSixteenOfNegativeIsUnsigned", "-1 16 radix", "ffffffff"},
        EvalCase{"RadixTwo", "5 2 radix", "101"}, EvalCase{"RadixThirtySix", "35 36 radix", "z"},
        EvalCase{"RadixEightOfNegative", "-8 8 RADIX", "37777777770"},
        EvalCase{"RadixOneStoresDecimal", "255 1 radix", "255"},
        EvalCase{"RadixThirtySevenStoresDecimal", "-255 37 radix", "-255"},
        EvalCase{"RadixZeroStoresDecimal", "12 0 radix", "12"},
        EvalCase{"RemainderOfMinimumByMinusOne", "-2147483648 -1 mod", "0"}),
    [](const testing::TestParamInfo<EvalCase>& info) { return info.param.name; });

// These rows pin the exact error texts, their order and their number, because one bad expression
// can report more than once.
class ExpressionErrors : public testing::TestWithParam<ScriptCase> {};

TEST_P(ExpressionErrors, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// An error does not stop the evaluation. The tenth value does not fit, nine stay, and the check
// for a single result complains as well. An empty expression fails that same check despite its
// wording, then underflows when the result is fetched. "7 0 /" goes on with 0, so adding 1 makes
// the condition true and the message appears. A word of one character that is no number is taken
// for an operator, so the variable N is never looked up. The odd spelling "operatior" is the text
// being matched. -2147483648 / -1 would be 2147483648, one more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionErrors,
    testing::Values(
        ScriptCase{"UnderflowAtDropAlthoughValueFollows", Lines({"eval X 1 drop 2", "exit"}), 1,
                   FatalLine(1, "Expression stack underflow")},
        ScriptCase{"EmptyExpression", Lines({"eval X", "exit"}), 1,
                   FatalLine(1, "Expression stack contains more than 1 item after evaluation") +
                       FatalLine(1, "Expression stack underflow")},
        ScriptCase{"TwoValuesLeft", Lines({"eval X 1 2", "exit"}), 1,
                   FatalLine(1, "Expression stack contains more than 1 item after evaluation")},
        ScriptCase{"TenValuesOverflow", Lines({"eval X 1 2 3 4 5 6 7 8 9 10", "exit"}), 1,
                   FatalLine(1, "Expression stack overflow") +
                       FatalLine(1, "Expression stack contains more than 1 item after evaluation")},
        ScriptCase{"UnknownOneCharacterWord", Lines({"eval X 1 q", "exit"}), 1,
                   FatalLine(1, "Unrecognized operatior: q")},
        ScriptCase{"OneCharacterVariableIsNoOperand", Lines({"set N 5", "eval N 1 N", "exit"}), 1,
                   FatalLine(2, "Unrecognized operatior: N")},
        ScriptCase{"NonNumericVariable", Lines({"set NAME 'abc'", "eval X Name", "exit"}), 1,
                   FatalLine(2, "Not numeric variable:  Name")},
        ScriptCase{"VariableNotWord", Lines({"eval 5 1", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"VariableQuoted", Lines({"eval \"X\" 1", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"StringEndsExpression", Lines({"eval X 1 \"2\"", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"DelimiterEndsExpression", Lines({"eval X 1, 2", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"DivisionByZero", Lines({"eval X 7 0 /", "exit"}), 1, FatalLine(1, "Division by zero")},
        ScriptCase{"ModByZero", Lines({"eval X 7 0 mod", "exit"}), 1, FatalLine(1, "Division by zero")},
        ScriptCase{"QuotientTooLarge", Lines({"eval X -2147483648 -1 /", "exit"}), 1,
                   FatalLine(1, "Quotient does not fit in 32 bits")},
        ScriptCase{"DivisionByZeroGoesOnWithZero", Lines({"if 7 0 / 1 + then message \"went on\" \"T\"", "exit"}), 1,
                   FatalLine(1, "Division by zero") + "T: went on\n"},
        ScriptCase{"EvalStoresValueDespiteError", Lines({"debug 1", "if 1 drop 2 then set A 1", "exit"}), 1,
                   "if 1 drop 2 then set A 1\r\n" + FatalLine(2, "Expression stack underflow") + "Eval is 2\r\n"}),
    ScriptCaseName());

// These rows check what follows the condition: whether the command after "then" is carried out,
// and which error is reported when the line is malformed.
class IfCommand : public testing::TestWithParam<ScriptCase> {};

TEST_P(IfCommand, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// Nonzero counts as true, -2 included. With COUNT 11, "%COUNT% 10 <" asks whether 10 < 11 and
// jumps; with COUNT 10 it asks 10 < 10 and stays. A false condition drops the rest of the line
// unread, so even an unknown command there is no error. The command after "then" may be another
// if. In debug mode the "Eval is 5" line comes between the traced line and the next one, and the
// inner command gets no trace line of its own. When the condition cannot be evaluated, the command
// does not run.
INSTANTIATE_TEST_SUITE_P(
    Cases, IfCommand,
    testing::Values(
        ScriptCase{"TrueCarriesOutCommand", Lines({"if 1 then message \"yes\" \"T\"", "exit"}), 0, "T: yes\n"},
        ScriptCase{"FalseSkipsRestOfLine", Lines({"if 0 then nosuchcommand 1 2 3", "exit"}), 0, ""},
        ScriptCase{"ThenIgnoresCase", Lines({"IF 2 THEN message \"yes\" \"T\"", "exit"}), 0, "T: yes\n"},
        ScriptCase{"JumpsWhenCountGreaterThanTen",
                   Lines({"set COUNT 11", "if %COUNT% 10 < then goto more", "exit", ":more", "message \"more\" \"T\"",
                          "exit"}),
                   0, "T: more\n"},
        ScriptCase{"StaysWhenCountIsTen",
                   Lines({"set COUNT 10", "if %COUNT% 10 < then goto more", "exit", ":more", "message \"more\" \"T\"",
                          "exit"}),
                   0, ""},
        ScriptCase{"ZeroFlagDoesNothing",
                   Lines({"set WINNT_FLAG 0", "if WINNT_FLAG then exit", "message \"went on\" \"T\"", "exit"}), 0,
                   "T: went on\n"},
        ScriptCase{"NonZeroFlagExits",
                   Lines({"set WINNT_FLAG -2", "if WINNT_FLAG then exit", "message \"went on\" \"T\"", "exit"}), 0, ""},
        ScriptCase{"DebugShowsEvalLine", Lines({"debug 1", "if 2 3 + then set A 1", "exit"}), 0,
                   "if 2 3 + then set A 1\r\nEval is 5\r\nexit\r\n"},
        ScriptCase{"NoThenIsSyntaxError", Lines({"if 1 exit", "exit"}), 1, FatalLine(1, "Syntax error")},
        ScriptCase{"NothingAfterThen", Lines({"if 1 then", "exit"}), 1, FatalLine(1, "Unrecognized script command")},
        ScriptCase{"StringBeforeThen", Lines({"if 1 \"a\" then exit", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"InnerErrorIsReported", Lines({"if 1 then goto nowhere", "exit"}), 1,
                   FatalLine(1, "Label not found: nowhere")},
        ScriptCase{"InnerExtraCharacters", Lines({"if 1 then set A 1 2", "exit"}), 1,
                   FatalLine(1, "Extra characters on line")},
        ScriptCase{"NestedIf", Lines({"if 1 then if 2 then message \"both\" \"T\"", "exit"}), 0, "T: both\n"},
        ScriptCase{"ConditionWithError21", Lines({"set BAD 'x'", "if BAD then message \"ran\" \"T\"", "exit"}), 1,
                   FatalLine(2, "Not numeric variable:  BAD")}),
    ScriptCaseName());

// Inside if, the radix makes IF "ff", which fails to read back twice: for the
// debug line and for the test; the command after "then" does not run.
TEST(IfCommandRadix, HexResultIsReportedTwiceAndNotCarriedOut) {
    EngineRun run;
    // 255 in radix 16 is stored as the text "ff", which is not a number when it is read back. The
    // if stands on the second line, hence the (2) in the expected message.
    run.WriteScript(Lines({"set A 1", "if 255 16 radix then message \"ran\" \"T\"", "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 1);
    // The name in the message is the variable of the if command, written "if" or "IF".
    std::string lowered = result.stdErr;
    // Lowering the whole output accepts either spelling of the name. The cast to unsigned char is
    // needed because tolower is undefined for negative char values other than EOF.
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string line = "fatal error: d:\\setup.dat(2) : not numeric variable:  if\n";
    // Equality with exactly two copies of the line also shows that "T: ran" was never printed.
    EXPECT_EQ(lowered, line + line);
}

}  // namespace
}  // namespace e2e
