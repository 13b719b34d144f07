// The whole content of a file of the machine, byte for byte.
#pragma once

#include "platform/kernel/WinError.h"

#include <string>

namespace platform::kernel {

// Fails as opening the file for reading fails: ERROR_FILE_NOT_FOUND for a missing file,
// ERROR_ACCESS_DENIED for a directory.
[[nodiscard]] Result<std::string> ReadFileBytes(const std::string& windowsPath);

}  // namespace platform::kernel
