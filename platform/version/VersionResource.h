// Reads the version resource of an executable image (PE32, PE32+ or NE): the entry point
// of the reader, on bytes or on a file of the machine.
#pragma once

#include "platform/kernel/WinError.h"
#include "platform/version/ByteSource.h"
#include "platform/version/FileVersionInfo.h"

#include <optional>
#include <string>

namespace platform::version {

// nullopt for anything that is not an image with a well-formed version resource: other
// files, images without one, and damaged or hostile images alike.
std::optional<FileVersionInfo> ReadVersionResource(const ByteSource& image);

// The same for a file of the machine; an error only when the file cannot be opened for
// reading.
[[nodiscard]] kernel::Result<std::optional<FileVersionInfo>> ReadFileVersion(const std::string& windowsPath);

}  // namespace platform::version
