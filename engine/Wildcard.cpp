#include "engine/Wildcard.h"

#include "platform/kernel/CharCase.h"

#include <vector>

namespace engine {

namespace kernel = platform::kernel;

// The shortest run for each "*" is tried first, as the recursive definition does; the
// table of answered (text, pattern) positions keeps hostile patterns from exploding.
bool WildcardMatch(std::string_view text, std::string_view pattern) {
    const std::size_t columns = pattern.size() + 1;
    std::vector<signed char> known((text.size() + 1) * columns, -1);
    auto match = [&](auto&& self, std::size_t t, std::size_t p) -> bool {
        signed char& memo = known[t * columns + p];
        if (memo >= 0) return memo != 0;
        bool result;
        if (t < text.size() && p < pattern.size()) {
            if (pattern[p] == '*') {
                std::size_t rest = p;
                while (rest < pattern.size() && pattern[rest] == '*') ++rest;
                result = false;
                for (std::size_t from = t; from <= text.size() && !result; ++from) result = self(self, from, rest);
            } else if (pattern[p] == '?' || kernel::ToUpperAscii(pattern[p]) == kernel::ToUpperAscii(text[t])) {
                result = self(self, t + 1, p + 1);
            } else {
                result = false;
            }
        } else {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            result = t == text.size() && p == pattern.size();
        }
        memo = result ? 1 : 0;
        return result;
    };
    return match(match, 0, 0);
}

}  // namespace engine
