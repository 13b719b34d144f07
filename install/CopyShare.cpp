/*
 * Raises total to done before dividing: 150 done of 100 gives 99, not 150.
 */
#include "install/CopyShare.h"

#include <algorithm>

namespace install {

std::int32_t CopyShare(std::int64_t done, std::int64_t& total) {
    total = std::max(total, done);
    if (total <= 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(done * 100 / total, 99));
}

}  // namespace install
