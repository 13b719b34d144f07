#include "engine/Token.h"

#include "engine/NumberText.h"

namespace engine {

namespace {

enum class CharClass { End, Blank, Delimiter, OpenQuote, Other };

class Tokenizer {
public:
    Tokenizer(std::string_view blanks, std::string_view delimiters, std::string_view quotePairs)
        : blanks_(blanks), delimiters_(delimiters), quotePairs_(quotePairs) {}

    TokenList Run(std::string_view line) {
        for (std::size_t i = 0; i <= line.size(); ++i) {
            const int c = i < line.size() ? static_cast<unsigned char>(line[i]) : -1;
            Feed(c);
        }
        tokens_.push_back(Token{});
        return std::move(tokens_);
    }

private:
    enum class State { Between, InWord, InString };

    CharClass Classify(int c) const {
        if (c < 0) return CharClass::End;
        const char ch = static_cast<char>(c);
        if (blanks_.find(ch) != std::string_view::npos) return CharClass::Blank;
        if (delimiters_.find(ch) != std::string_view::npos) return CharClass::Delimiter;
        for (std::size_t i = 0; i + 1 < quotePairs_.size(); i += 2) {
            if (quotePairs_[i] == ch) return CharClass::OpenQuote;
        }
        return CharClass::Other;
    }

    char ClosingQuoteOf(char open) const {
        for (std::size_t i = 0; i + 1 < quotePairs_.size(); i += 2) {
            if (quotePairs_[i] == open) return quotePairs_[i + 1];
        }
        return open;
    }

    void Feed(int c) {
        switch (state_) {
        case State::Between: FeedBetween(c); break;
        case State::InWord:
            if (Classify(c) == CharClass::Other) {
                current_.text.push_back(static_cast<char>(c));
            } else {
                current_.terminator = c;
                CompleteWord();
                state_ = State::Between;
                FeedBetween(c);
            }
            break;
        case State::InString:
            if (c < 0 || c == static_cast<unsigned char>(closingQuote_)) {
                current_.terminator = c;
                Complete();
                state_ = State::Between;
            } else {
                current_.text.push_back(static_cast<char>(c));
            }
            break;
        }
    }

    void FeedBetween(int c) {
        switch (Classify(c)) {
        case CharClass::End:
        case CharClass::Blank: break;
        case CharClass::Delimiter:
            current_.kind = TK_DELIM;
            current_.delimiter = static_cast<char>(c);
            Complete();
            break;
        case CharClass::OpenQuote:
            current_.kind = TK_STRING;
            current_.quote = c;
            closingQuote_ = ClosingQuoteOf(static_cast<char>(c));
            state_ = State::InString;
            break;
        case CharClass::Other:
            current_.kind = TK_WORD;
            current_.text.push_back(static_cast<char>(c));
            state_ = State::InWord;
            break;
        }
    }

    void CompleteWord() {
        std::int32_t value = 0;
        if (ParseWholeNumber(current_.text, value)) {
            current_.kind = TK_NUMBER;
            current_.number = value;
            current_.text.clear();
        }
        Complete();
    }

    void Complete() {
        tokens_.push_back(std::move(current_));
        current_ = Token{};
    }

    std::string_view blanks_;
    std::string_view delimiters_;
    std::string_view quotePairs_;
    State state_ = State::Between;
    Token current_;
    char closingQuote_ = 0;
    TokenList tokens_;
};

}  // namespace

TokenList Tokenize(std::string_view line, std::string_view blanks, std::string_view delimiters,
                   std::string_view quotePairs) {
    return Tokenizer(blanks, delimiters, quotePairs).Run(line);
}

TokenList TokenizeScriptLine(std::string_view line) {
    return Tokenize(line, kScriptBlanks, kScriptDelimiters, kScriptQuotePairs);
}

bool ParseWholeNumber(std::string_view text, std::int32_t& value) {
    if (text == "+" || text == "-") return false;
    const NumberText parsed = ParseNumberText(text);
    if (!parsed.digits || parsed.consumed != text.size()) return false;
    value = parsed.value;
    return true;
}

}  // namespace engine
