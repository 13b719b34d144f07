/*
 * Checks how a script line is cut into words, strings, numbers and delimiters, and which character
 * is recorded as ending a token. The table compares a whole token list as one line of text,
 * written by Describe; the tests after it look at single fields that this text leaves out.
 */
#include "engine/Token.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A compact picture of a token list: W(word) S'string' N7 D: and E at the end.
std::string Describe(const TokenList& tokens) {
    // Goes through the whole list instead of stopping at TK_END, so tokens after the end would
    // show up too.
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) out += ' ';
        switch (t.kind) {
        case TK_END: out += "E"; break;
        case TK_DELIM: out += std::string("D") + t.delimiter; break;
        case TK_WORD: out += "W(" + t.text + ")"; break;
        case TK_STRING: out += "S" + std::string(1, static_cast<char>(t.quote)) + t.text; break;
        case TK_NUMBER: out += "N" + std::to_string(t.number); break;
        }
    }
    return out;
}

struct TokenCase {
    const char* line;
    const char* tokens;
};

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, CutsTheLine) { EXPECT_EQ(Describe(TokenizeScriptLine(GetParam().line)), GetParam().tokens); }

// A word becomes a number just when all of it reads as one: 007 is 7 and 010 is octal 8, but 08,
// 0x and 12ab stay words, as does a lone sign. Decimal overflow is clamped, while 0xFFFFFFFF turns
// into -1. A doubled quote is no escape: 'it''s' gives two strings.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizeTest,
    ::testing::Values(TokenCase{"", "E"}, TokenCase{" \t\r", "E"}, TokenCase{"set A 007", "W(set) W(A) N7 E"},
                      TokenCase{"set A 08", "W(set) W(A) W(08) E"}, TokenCase{"set A \"007\"", "W(set) W(A) S\"007 E"},
                      TokenCase{"abc:def", "W(abc) D: W(def) E"}, TokenCase{"a\"b c\"d", "W(a) S\"b c W(d) E"},
                      TokenCase{"'it''s'", "S'it S's E"}, TokenCase{"\"a'b\"", "S\"a'b E"},
                      TokenCase{"   ; note", "D; W(note) E"}, TokenCase{"   : x", "D: W(x) E"},
                      TokenCase{"x \"open", "W(x) S\"open E"}, TokenCase{"0xFFFFFFFF", "N-1 E"},
                      TokenCase{"-5 +7 - +", "N-5 N7 W(-) W(+) E"}, TokenCase{"99999999999", "N2147483647 E"},
                      TokenCase{"-99999999999", "N-2147483648 E"}, TokenCase{"010 1e5 12ab", "N8 W(1e5) W(12ab) E"},
                      TokenCase{"0x 0x1g", "W(0x) W(0x1g) E"}, TokenCase{"a,b;c", "W(a) D, W(b) D; W(c) E"}));

TEST(TokenizeTest, RecordsTerminators) {
    // Token 1 is the colon itself, so the string is token 2 and x is token 3. -1 means that the
    // line ended first, also for a string never closed.
    const TokenList tokens = TokenizeScriptLine("abc:\"s\" x");
    EXPECT_EQ(tokens[0].terminator, ':');
    EXPECT_EQ(tokens[2].terminator, '"');
    EXPECT_EQ(tokens[3].terminator, -1);
    const TokenList open = TokenizeScriptLine("'unterminated");
    EXPECT_EQ(open[0].terminator, -1);
}

TEST(TokenizeTest, HighBytesAreOrdinaryCharacters) {
    // Where char is signed, \xFF has the value -1, the same as the end-of-line mark, and must not
    // be taken for it.
    const TokenList tokens = TokenizeScriptLine("a\xFF\xE9 b");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, "a\xFF\xE9");
}

}  // namespace
}  // namespace engine
