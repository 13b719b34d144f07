// Whole-text wildcard matching: "*" any run, "?" one character, letters without regard to case.
#pragma once

#include <string_view>

namespace engine {

bool WildcardMatch(std::string_view text, std::string_view pattern);

}  // namespace engine
