/*
 * Runs postfix expressions through the tokenizer and the evaluator and compares the value left in
 * the variable R with the expected text. The evaluator reports faults on standard error and
 * carries on, so the error tests check both the value and the exact reports. A fixture with a real
 * variable table is needed because terms may name variables and the result is stored in one.
 */
#include "engine/Expression.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ExpressionTest : public testing::EngineFixture {
protected:
    // Evaluates the expression into R and returns R's value.
    std::string Eval(const std::string& expression) {
        // Without this, an expression that stores nothing would show the result of the case before
        // it instead of an empty string.
        Variables().RemoveVar("R");
        // The list is kept in a local because the evaluator gets only a pointer into it.
        const TokenList tokens = TokenizeScriptLine(expression);
        EvaluateInto("R", tokens.data(), nullptr);
        return Variables().GetVar("R");
    }
};

// Arithmetic takes the lower item as its left operand, so "3 5 -" is -2, but comparisons put the
// top item on the left, so "3 5 <" asks whether 5 < 3 and gives 0. Division truncates toward zero
// and mod takes the sign of the dividend. Sums and products wrap at 32 bits, radix prints the
// value as unsigned, and the bases 1 and 40 leave the decimal text as it was.
TEST_F(ExpressionTest, Operators) {
    Variables().SetVar("COUNT", "41");
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {{"3 5 -", "-2"},        {"3 5 <", "0"},
                 {"5 3 <", "1"},         {"7 2 /", "3"},
                 {"-7 2 /", "-3"},       {"-7 2 mod", "-1"},
                 {"7 -2 MOD", "1"},      {"6 3 &", "2"},
                 {"6 3 |", "7"},         {"6 3 ^", "5"},
                 {"2 2 =", "1"},         {"2 2 !=", "0"},
                 {"3 5 >", "1"},         {"5 5 <=", "1"},
                 {"4 5 >=", "1"},        {"0 !", "1"},
                 {"0 ~", "-1"},          {"4 dup *", "16"},
                 {"1 2 swap -", "1"},    {"COUNT 1 +", "42"},
                 {"255 16 radix", "ff"}, {"-1 16 radix", "ffffffff"},
                 {"5 2 radix", "101"},   {"2147483647 1 +", "-2147483648"},
                 {"65536 65536 *", "0"}, {"12 40 radix", "12"},
                 {"12 1 radix", "12"}};
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    EXPECT_EQ(Reports(), "");
}

// A report is due for each push that brings the stack to ten items or more. With 14 terms, terms
// 10 to 14 give five reports, and the first four sums, which leave 13, 12, 11 and 10 items, give
// four more, nine in all. The totals 55 and 105 prove that no value was lost. An empty expression
// stores nothing, whereas a failed division yields 0.
TEST_F(ExpressionTest, StackErrors) {
    const struct {
        const char* expression;
        const char* result;
        const char* reports;
    } cases[] = {
        {"1 drop 2", "2", "Fatal Error: Expression stack underflow\n"},
        {"1 2", "2", "Fatal Error: Expression stack contains more than 1 item after evaluation\n"},
        {"", "",
         "Fatal Error: Expression stack contains more than 1 item after evaluation\n"
         "Fatal Error: Expression stack underflow\n"},
        {"1 2 3 4 5 6 7 8 9 10 + + + + + + + + +", "55", "Fatal Error: Expression stack overflow\n"},
        // Deeper than the limit allows: every term above it is reported, and the values
        // are still all kept.
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 + + + + + + + + + + + + +", "105",
         "Fatal Error: Expression stack overflow\nFatal Error: Expression stack overflow\n"
         "Fatal Error: Expression stack overflow\nFatal Error: Expression stack overflow\n"
         "Fatal Error: Expression stack overflow\nFatal Error: Expression stack overflow\n"
         "Fatal Error: Expression stack overflow\nFatal Error: Expression stack overflow\n"
         "Fatal Error: Expression stack overflow\n"},
        {"N", "",
         "Fatal Error: Unrecognized operatior: N\n"
         "Fatal Error: Expression stack underflow\n"
         "Fatal Error: Expression stack contains more than 1 item after evaluation\n"
         "Fatal Error: Expression stack underflow\n"},
        {"1 0 /", "0", "Fatal Error: Division by zero\n"},
        {"5 0 mod", "0", "Fatal Error: Division by zero\n"},
        {"-2147483648 -1 /", "0", "Fatal Error: Quotient does not fit in 32 bits\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
        // Reading the reports also clears them, so each case sees only its own.
        EXPECT_EQ(Reports(), c.reports) << c.expression;
    }
}

// Only the presence of an underflow report is checked, not how many there are; R must stay unset
// even though the last term is a number.
TEST_F(ExpressionTest, UnderflowNeverReadsOutsideTheStack) {
    EXPECT_EQ(Eval("+ + + 5"), "");
    EXPECT_NE(Reports().find("Expression stack underflow"), std::string::npos);
}

}  // namespace
}  // namespace engine
