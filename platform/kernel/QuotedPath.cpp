#include "platform/kernel/QuotedPath.h"

namespace platform::kernel {

std::string QuotedPath(const std::filesystem::path& path) {
    // Appended, not joined with +: GCC 12 misreads that join under -O2 (-Wrestrict).
    return std::string("\"").append(path.native()).append("\"");
}

}  // namespace platform::kernel
