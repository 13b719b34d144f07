// Splits words off the front of a text.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Skips white space and separators, takes the word that follows, skips the white space
// and separators after it and leaves the rest in text.
std::string NextWord(std::string& text, std::string_view separators);

}  // namespace engine
