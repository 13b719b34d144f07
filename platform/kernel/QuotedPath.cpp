/*
 * Puts a host path between double quotes without escaping anything inside it.
 */
#include "platform/kernel/QuotedPath.h"

namespace platform::kernel {

std::string QuotedPath(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

}  // namespace platform::kernel
