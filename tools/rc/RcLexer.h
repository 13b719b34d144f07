// Tokens of a resource script: numbers, names, quoted strings and punctuation; a name
// given a number by "#define" reads as that number.
#pragma once

#include "tools/rc/RcScript.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools::rc {

struct RcToken {
    enum Kind { End, Number, Name, String, Punct } kind = End;
    std::string text;
    unsigned number = 0;
    int line = 0;
};

class RcLexer {
public:
    RcLexer(std::string_view source, std::string fileName);
    RcToken Next();
    RcToken Peek();
    [[noreturn]] void Fail(int line, const std::string& message) const;
    // The symbols the script has defined so far, in the order of their definitions.
    const std::vector<Symbol>& Defined() const { return defined_; }

private:
    void SkipSpaceAndComments();
    RcToken ReadString();
    RcToken ReadToken();
    void ReadDirective();

    std::string_view source_;
    std::string fileName_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool peeked_ = false;
    RcToken peek_;
    std::map<std::string, unsigned, std::less<>> symbols_;
    std::vector<Symbol> defined_;
};

}  // namespace tools::rc
