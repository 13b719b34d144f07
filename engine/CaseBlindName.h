// Names that ignore case as CharUpperA of code page 1252 sees it (variables, labels),
// hashed and compared in place, so that a lookup never makes a folded copy of the name.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The hash of the upper-cased name: a table keyed by upper-cased names keeps the order
// it would have with the standard hash of those names.
struct CaseBlindHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};

struct CaseBlindEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace engine
