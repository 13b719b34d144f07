// Tokens of a resource script: numbers, names, quoted strings and punctuation.
#pragma once

#include <string>
#include <string_view>

namespace tools::rc {

struct RcToken {
    enum Kind { End, Number, Name, String, Punct } kind = End;
    std::string text;
    unsigned number = 0;
    int line = 0;
};

class RcLexer {
public:
    RcLexer(std::string_view source, std::string fileName) : source_(source), fileName_(std::move(fileName)) {}
    RcToken Next();
    RcToken Peek();
    [[noreturn]] void Fail(int line, const std::string& message) const;

private:
    void SkipSpaceAndComments();
    RcToken ReadString();

    std::string_view source_;
    std::string fileName_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool peeked_ = false;
    RcToken peek_;
};

}  // namespace tools::rc
