/*
 * Folds names for comparison and cuts key paths at backslashes into views, stopping with an error
 * at the first part that breaks a limit.
 */
#include "platform/registry/KeyName.h"

#include "platform/kernel/CharCase.h"
#include "platform/registry/Registry.h"

namespace platform::registry {

std::string FoldName(std::string_view name) { return kernel::CharUpper(name); }

// The views point into `path`, whose text must outlive them. An empty path succeeds with no names.
kernel::WinError SplitKeyPath(std::string_view path, std::vector<std::string_view>& names) {
    names.clear();
    while (!path.empty()) {
        const std::size_t end = path.find('\\');
        const std::string_view name = path.substr(0, end);
        if (name.size() > kMaxKeyNameLength) return kernel::ERROR_INVALID_PARAMETER;
        // A line break would make the key impossible to export as REGEDIT4 text.
        if (name.find_first_of("\r\n") != std::string_view::npos) return kernel::ERROR_INVALID_PARAMETER;
        // Skipping empty parts cuts "\a\\b\" into "a" and "b".
        if (!name.empty()) names.push_back(name);
        if (names.size() > kMaxKeyDepth) return kernel::ERROR_INVALID_PARAMETER;
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return kernel::ERROR_SUCCESS;
}

}  // namespace platform::registry
