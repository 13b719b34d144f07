#include "engine/Token.h"

#include "engine/NumberText.h"

#include <array>

namespace engine {

namespace {

enum class CharClass : std::uint8_t { Other, Blank, Delimiter, OpenQuote };

// The class of every byte, and the closing quote of every opening one, looked up once
// per character instead of searching the three sets for each.
class CharTable {
public:
    CharTable(std::string_view blanks, std::string_view delimiters, std::string_view quotePairs) {
        classes_.fill(CharClass::Other);
        // Written in reverse order of precedence: blanks win over delimiters over quotes.
        for (std::size_t i = 0; i + 1 < quotePairs.size(); i += 2) {
            const auto open = static_cast<unsigned char>(quotePairs[i]);
            // The first pair that opens with a character decides its closing quote.
            if (classes_[open] != CharClass::OpenQuote) closing_[open] = quotePairs[i + 1];
            classes_[open] = CharClass::OpenQuote;
        }
        for (const char c : delimiters) classes_[static_cast<unsigned char>(c)] = CharClass::Delimiter;
        for (const char c : blanks) classes_[static_cast<unsigned char>(c)] = CharClass::Blank;
    }

    CharClass Classify(unsigned char c) const { return classes_[c]; }
    char ClosingQuoteOf(unsigned char open) const { return closing_[open]; }

private:
    std::array<CharClass, 256> classes_{};
    std::array<char, 256> closing_{};
};

void CompleteWord(Token& token) {
    std::int32_t value = 0;
    if (ParseWholeNumber(token.text, value)) {
        token.kind = TK_NUMBER;
        token.number = value;
        token.text.clear();
    }
}

// Cuts the line in one pass: a word runs to the next character that is not Other, a
// string to its closing quote or the line's end.
TokenList Run(const CharTable& table, std::string_view line) {
    TokenList tokens;
    tokens.reserve(8);
    std::size_t i = 0;
    const std::size_t size = line.size();
    while (i < size) {
        const auto c = static_cast<unsigned char>(line[i]);
        switch (table.Classify(c)) {
        case CharClass::Blank: ++i; break;
        case CharClass::Delimiter: {
            Token& token = tokens.emplace_back();
            token.kind = TK_DELIM;
            token.delimiter = static_cast<char>(c);
            ++i;
            break;
        }
        case CharClass::OpenQuote: {
            Token& token = tokens.emplace_back();
            token.kind = TK_STRING;
            token.quote = c;
            const char closing = table.ClosingQuoteOf(c);
            const std::size_t start = ++i;
            while (i < size && line[i] != closing) ++i;
            token.text.assign(line.substr(start, i - start));
            if (i < size) {
                token.terminator = static_cast<unsigned char>(line[i]);
                ++i;
            }
            break;
        }
        case CharClass::Other: {
            Token& token = tokens.emplace_back();
            token.kind = TK_WORD;
            const std::size_t start = i;
            while (i < size && table.Classify(static_cast<unsigned char>(line[i])) == CharClass::Other) ++i;
            token.text.assign(line.substr(start, i - start));
            // The character that ended the word is looked at again: it may open a
            // delimiter or a string.
            if (i < size) token.terminator = static_cast<unsigned char>(line[i]);
            CompleteWord(token);
            break;
        }
        }
    }
    tokens.emplace_back();
    return tokens;
}

}  // namespace

TokenList Tokenize(std::string_view line, std::string_view blanks, std::string_view delimiters,
                   std::string_view quotePairs) {
    return Run(CharTable(blanks, delimiters, quotePairs), line);
}

TokenList TokenizeScriptLine(std::string_view line) {
    static const CharTable scriptTable(kScriptBlanks, kScriptDelimiters, kScriptQuotePairs);
    return Run(scriptTable, line);
}

bool ParseWholeNumber(std::string_view text, std::int32_t& value) {
    if (text == "+" || text == "-") return false;
    const NumberText parsed = ParseNumberText(text);
    if (!parsed.digits || parsed.consumed != text.size()) return false;
    value = parsed.value;
    return true;
}

}  // namespace engine
