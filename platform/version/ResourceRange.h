// Where a resource's data lies in a file image.
#pragma once

#include <cstdint>

namespace platform::version {

struct ResourceRange {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

// A version resource never exceeds what its root block's 16-bit length can describe.
constexpr std::uint32_t MaxVersionResourceSize = 0xFFFF;

}  // namespace platform::version
