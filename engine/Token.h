// Tokens of a script line and the tokenizer that cuts a line into them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum TokenKind : std::int32_t {
    TK_END = 0,
    TK_DELIM = 1,
    TK_WORD = 2,
    TK_STRING = 3,
    TK_NUMBER = 4,
};

struct Token {
    TokenKind kind = TK_END;
    // For TK_STRING: the character that opened it.
    std::int32_t quote = 0;
    // For words, numbers and strings: the character that ended the token, -1 at the line's end.
    std::int32_t terminator = -1;
    // The text of TK_WORD and TK_STRING.
    std::string text;
    std::int32_t number = 0;
    char delimiter = 0;

    bool IsWord() const { return kind == TK_WORD; }
    bool IsString() const { return kind == TK_STRING; }
    bool IsNumber() const { return kind == TK_NUMBER; }
};

// The tokens of one line, always ending with one TK_END token.
using TokenList = std::vector<Token>;
// A position in a TokenList; handlers step through the list with it.
using TokenPos = const Token*;

// Blanks, delimiters and quote pairs of script lines.
inline constexpr std::string_view kScriptBlanks = " \t\r";
inline constexpr std::string_view kScriptDelimiters = ":;,";
inline constexpr std::string_view kScriptQuotePairs = "\"\"''";

TokenList Tokenize(std::string_view line, std::string_view blanks, std::string_view delimiters,
                   std::string_view quotePairs);
TokenList TokenizeScriptLine(std::string_view line);

// The whole text as one integer under the base-0 rules, as a word becomes a number.
bool ParseWholeNumber(std::string_view text, std::int32_t& value);

}  // namespace engine
