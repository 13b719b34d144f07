/*
 * Cuts the text of a resource script into tokens on demand, with one token of lookahead. Next
 * skips blanks and comments, carries out any #define lines it meets and then replaces a defined
 * name by its number, so the parsers see neither directives nor symbols. ReadToken gives the raw
 * token underneath, which ReadDirective needs to see the name being defined. The position and line
 * counter only move forward, and errors are thrown with the file name and line.
 */
#include "tools/rc/RcLexer.h"

#include "tools/rc/RcScript.h"

#include <cctype>

namespace tools::rc {

// The dialog ids of the system's headers that resource scripts use without defining them.
RcLexer::RcLexer(std::string_view source, std::string fileName)
    : source_(source), fileName_(std::move(fileName)), symbols_{{"IDOK", 1}, {"IDCANCEL", 2}} {}

// Callers count on this not returning: several go on to use a token or an iterator that is valid
// only if the check passed. The message reads like "app.rc(12): number expected".
void RcLexer::Fail(int line, const std::string& message) const {
    throw RcError(fileName_ + "(" + std::to_string(line) + "): " + message);
}

void RcLexer::SkipSpaceAndComments() {
    while (pos_ < source_.size()) {
        const char c = source_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos_;
        } else if (source_.substr(pos_, 2) == "//") {
            while (pos_ < source_.size() && source_[pos_] != '\n') ++pos_;
        } else if (source_.substr(pos_, 2) == "/*") {
            const std::size_t end = source_.find("*/", pos_ + 2);
            if (end == std::string_view::npos) Fail(line_, "unterminated comment");
            // Line breaks inside the comment must be counted here, since the position jumps past
            // them and later messages would name too low a line.
            for (std::size_t i = pos_; i < end; ++i) line_ += source_[i] == '\n';
            pos_ = end + 2;
        } else {
            return;
        }
    }
}

// Resource-script strings: "" stands for one quote; \r, \n, \t, \\ and \" are escapes.
RcToken RcLexer::ReadString() {
    RcToken token{RcToken::String, "", 0, line_};
    ++pos_;
    for (;;) {
        // A string must close on the line where it starts, so a missing quote is reported there
        // instead of swallowing the following lines.
        if (pos_ >= source_.size() || source_[pos_] == '\n') Fail(token.line, "unterminated string");
        const char c = source_[pos_++];
        if (c == '"') {
            // A quote ends the string unless another follows directly: "a""b" reads as a"b.
            if (pos_ < source_.size() && source_[pos_] == '"') {
                token.text.push_back('"');
                ++pos_;
                continue;
            }
            return token;
        }
        if (c != '\\') {
            token.text.push_back(c);
            continue;
        }
        if (pos_ >= source_.size()) Fail(token.line, "unterminated string");
        const char escaped = source_[pos_++];
        switch (escaped) {
        case 'r': token.text.push_back('\r'); break;
        case 'n': token.text.push_back('\n'); break;
        case 't': token.text.push_back('\t'); break;
        case '\\': token.text.push_back('\\'); break;
        case '"': token.text.push_back('"'); break;
        default: Fail(token.line, std::string("unknown escape \\") + escaped);
        }
    }
}

RcToken RcLexer::Peek() {
    // The flag is set only after Next returns; set earlier, Next would hand back the stale peek_
    // instead of reading.
    if (!peeked_) {
        peek_ = Next();
        peeked_ = true;
    }
    return peek_;
}

RcToken RcLexer::Next() {
    if (peeked_) {
        peeked_ = false;
        return peek_;
    }
    SkipSpaceAndComments();
    // A loop, because several directives may stand in a row before the next real token.
    while (pos_ < source_.size() && source_[pos_] == '#') {
        ReadDirective();
        SkipSpaceAndComments();
    }
    RcToken token = ReadToken();
    if (token.kind == RcToken::Name) {
        const auto symbol = symbols_.find(token.text);
        if (symbol != symbols_.end()) {
            token.kind = RcToken::Number;
            token.number = symbol->second;
        }
    }
    return token;
}

// "#define NAME NUMBER" on one line, as resource.h writes its symbols.
void RcLexer::ReadDirective() {
    const int line = line_;
    ++pos_;
    // Read straight after the "#", so a blank between it and "define" is rejected.
    const RcToken directive = ReadToken();
    if (directive.kind != RcToken::Name || directive.text != "define") {
        Fail(line, "unsupported directive #" + directive.text);
    }
    SkipSpaceAndComments();
    const RcToken name = ReadToken();
    // Skipping blanks may cross a line break, so the token's line is compared to keep the whole
    // directive on one line.
    if (name.kind != RcToken::Name || name.line != line) Fail(line, "#define without a name");
    SkipSpaceAndComments();
    const RcToken value = ReadToken();
    if (value.kind != RcToken::Number || value.line != line) Fail(line, "#define " + name.text + " without a number");
    // The predefined IDOK and IDCANCEL count as defined too, but only the script's own symbols
    // reach defined_.
    if (!symbols_.emplace(name.text, value.number).second) Fail(line, name.text + " defined twice");
    defined_.push_back({name.text, value.number});
}

// One token as written, without replacing a symbol.
RcToken RcLexer::ReadToken() {
    if (pos_ >= source_.size()) return RcToken{RcToken::End, "", 0, line_};
    const char c = source_[pos_];
    if (c == '"') return ReadString();
    if (std::isdigit(static_cast<unsigned char>(c))) {
        RcToken token{RcToken::Number, "", 0, line_};
        // Takes letters as well as digits, so hexadecimal works and "12ab" is one bad number, not
        // two tokens.
        while (pos_ < source_.size() && std::isalnum(static_cast<unsigned char>(source_[pos_]))) {
            token.text.push_back(source_[pos_++]);
        }
        std::size_t used = 0;
        // Base 0 lets the prefix decide: 0x10 is 16, 010 is 8, and 08 stops after the 0 and is
        // rejected below.
        token.number = static_cast<unsigned>(std::stoul(token.text, &used, 0));
        if (used != token.text.size()) Fail(token.line, "bad number " + token.text);
        return token;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        RcToken token{RcToken::Name, "", 0, line_};
        while (pos_ < source_.size() &&
               (std::isalnum(static_cast<unsigned char>(source_[pos_])) || source_[pos_] == '_')) {
            token.text.push_back(source_[pos_++]);
        }
        return token;
    }
    ++pos_;
    return RcToken{RcToken::Punct, std::string(1, c), 0, line_};
}

}  // namespace tools::rc
