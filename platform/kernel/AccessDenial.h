// Accesses the host refused by name: their Windows error, and a hook that hears of each, so
// that a confined run can say what its confinement kept it from.
#pragma once

#include "platform/kernel/WinError.h"

#include <functional>
#include <string>

namespace platform::kernel {

// Hears of an entry `name` of the directory held open as `directory` that the host refused
// (EACCES or EPERM) to create, open, remove or rename.
using AccessDeniedHook = std::function<void(int directory, const std::string& name)>;
void SetAccessDeniedHook(AccessDeniedHook hook);

// The Windows error of a host call on that entry that failed with `error`; tells the hook of
// a refusal.
[[nodiscard]] WinError WinErrorAt(int error, int directory, const std::string& name);

}  // namespace platform::kernel
