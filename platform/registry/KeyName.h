// Key and value names: the case-blind form they are compared in, and key paths cut into names.
#pragma once

#include "platform/kernel/WinError.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The upper-case form of the Windows ANSI code page (1252) that names are compared in,
// so "Software" and "SOFTWARE" name one key while each keeps the case it was created with.
std::string FoldName(std::string_view name);

// The names of a subkey path ("a\b\c"), empty components skipped; ERROR_INVALID_PARAMETER
// when a name is too long or the path too deep.
[[nodiscard]] kernel::WinError SplitKeyPath(std::string_view path, std::vector<std::string_view>& names);

}  // namespace platform::registry
