// How script lines are cut into tokens, seen through the commands that receive them.
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// A row holds a test name, the script, the expected exit code and the expected messages, so a
// tokenizing rule shows only in what a command does with its tokens. The closing exit gives code
// 0, so a row with code 1 expects the run to stop at a faulty line before it.
class Tokenizer : public testing::TestWithParam<ScriptCase> {};

TEST_P(Tokenizer, EndsWithExpectedCodeAndMessages) { ExpectScriptCase(GetParam()); }

// An indented semicolon still starts a comment, but an indented colon makes no label. In "set A
// abc:def" the word ends at the colon, so the rest counts as extra. A string needs no blank before
// it, and only the kind of quote that opened it closes it. Decimals clamp to 32 bits, so
// 2147483648 becomes 2147483647, while hex digits are taken as a bit pattern, so 0x80000000
// becomes -2147483648. The 0xFF rows matter because that byte is negative where char is signed and
// could pass for a blank or an end mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    testing::Values(
        ScriptCase{"IndentedSemicolonIsComment", Lines({"   ; note", "\t;tabbed note", "exit"}), 0, ""},
        ScriptCase{"IndentedColonIsCommand", Lines({"   : x", "exit"}), 1, FatalLine(1, "Unrecognized script command")},
        ScriptCase{"BlankLineIsSkipped", Lines({"   \t ", "exit"}), 0, ""},
        ScriptCase{"TabsAndCarriageReturnsAreBlanks", Lines({"set\tA\r'x'\t", "message\t\"%A%\"\r\"T\"", "exit"}), 0,
                   "T: x\n"},
        ScriptCase{"UnknownCommand", Lines({"frobnicate 1", "exit"}), 1, FatalLine(1, "Unrecognized script command")},
        ScriptCase{"StringFirstIsUnknownCommand", Lines({"\"exit\"", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")},
        ScriptCase{"NumberFirstIsUnknownCommand", Lines({"5 exit", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")},
        ScriptCase{"DelimiterFirstIsUnknownCommand", Lines({", exit", "exit"}), 1,
                   FatalLine(1, "Unrecognized script command")},
        ScriptCase{"ColonSplitsWords", Lines({"set A abc:def", "exit"}), 1, FatalLine(1, "Extra characters on line")},
        ScriptCase{"QuoteEndsWord", Lines({"message\"abc\"\"T\"", "exit"}), 0, "T: abc\n"},
        ScriptCase{"DelimitersInsideStrings", Lines({"message \"a:b;c, 'd'\" 'T'", "exit"}), 0, "T: a:b;c, 'd'\n"},
        ScriptCase{"UnterminatedStringRunsToLineEnd", Lines({"message \"T\" \"open caption", "exit"}), 0,
                   "open caption: T\n"},
        ScriptCase{"MixedQuotesDoNotClose", Lines({"message 'say \"hi\"' \"it's\"", "exit"}), 0, "it's: say \"hi\"\n"},
        ScriptCase{"EmptyString", Lines({"message \"[\" \"\"", "exit"}), 0, ": [\n"},
        ScriptCase{"HighBytesAreOrdinary", Lines({"set A \xFFx\xFF", "message \"%A%\" \"T\"", "exit"}), 0,
                   "T: \xFFx\xFF\n"},
        ScriptCase{"HighByteCommand", Lines({"\xFF", "exit"}), 1, FatalLine(1, "Unrecognized script command")},
        ScriptCase{"SignAloneIsWord", Lines({"set A -", "message \"%A%\" \"T\"", "exit"}), 0, "T: -\n"},
        ScriptCase{"NumberOverflowSaturates",
                   Lines({"set A 2147483648", "set B -2147483649", "message \"%A% %B%\" \"T\"", "exit"}), 0,
                   "T: 2147483647 -2147483648\n"},
        ScriptCase{"UpperCaseHexPrefix", Lines({"set A 0XfF", "message \"%A%\" \"T\"", "exit"}), 0, "T: 255\n"},
        ScriptCase{"LeadingZeroHexUnsigned", Lines({"set A 0x80000000", "message \"%A%\" \"T\"", "exit"}), 0,
                   "T: -2147483648\n"}),
    ScriptCaseName());

}  // namespace
}  // namespace e2e
