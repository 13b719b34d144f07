/*
 * Takes a text apart word by word, shortening it with each call.
 */
#include "engine/NextWord.h"

namespace engine {

namespace {

bool IsSkipped(char c, std::string_view separators) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
           separators.find(c) != std::string_view::npos;
}

}  // namespace

// With "," as separator, " a,, b" gives "a" and leaves "b"; a run of separators yields no empty
// words. An empty result means that no word was left.
std::string NextWord(std::string& text, std::string_view separators) {
    std::size_t i = 0;
    while (i < text.size() && IsSkipped(text[i], separators)) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSkipped(text[i], separators)) ++i;
    std::string word = text.substr(start, i - start);
    while (i < text.size() && IsSkipped(text[i], separators)) ++i;
    text.erase(0, i);
    return word;
}

}  // namespace engine
