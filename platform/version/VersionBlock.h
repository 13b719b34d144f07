// The VS_VERSIONINFO tree of a version resource: its fixed file information and its
// VarFileInfo\Translation, in the 16-bit (NE, narrow keys) or the 32-bit (PE, wide keys) layout.
#pragma once

#include "platform/version/FileVersionInfo.h"

#include <cstdint>
#include <optional>
#include <span>

namespace platform::version {

enum class VersionLayout { Narrow16, Wide32 };

// The bytes are the whole resource, starting at the root block; every offset inside is
// checked against them, so damaged data gives no version instead of a wrong read.
std::optional<FileVersionInfo> ParseVersionBlock(std::span<const std::uint8_t> resource, VersionLayout layout);

}  // namespace platform::version
