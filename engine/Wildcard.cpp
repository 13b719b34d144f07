#include "engine/Wildcard.h"

#include "platform/kernel/CharCase.h"

namespace engine {

namespace kernel = platform::kernel;

// The iterative match with one way back: on a mismatch, the last "*" takes one more
// character. Constant memory and at most text × pattern steps, whatever the input.
bool WildcardMatch(std::string_view text, std::string_view pattern) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t afterStar = kNone;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            afterStar = ++p;
            starText = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || kernel::ToUpperAscii(pattern[p]) == kernel::ToUpperAscii(text[t]))) {
            ++p;
            ++t;
        } else if (afterStar != kNone) {
            p = afterStar;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace engine
