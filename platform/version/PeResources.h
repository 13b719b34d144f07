// The RT_VERSION resource of a PE image (PE32 or PE32+): the resource directory of the
// optional header's resource data directory, walked through the section table.
#pragma once

#include "platform/version/ByteSource.h"
#include "platform/version/ResourceRange.h"

#include <cstdint>
#include <optional>

namespace platform::version {

// peOffset is where the "PE\0\0" signature lies (the DOS header's e_lfanew). The first
// name and the first language of the version type are taken. Damaged headers or
// directories give nullopt; the walk has a fixed depth of three, so no directory that
// points back at itself can keep it going.
std::optional<ResourceRange> FindPeVersionResource(const ByteSource& image, std::uint64_t peOffset);

}  // namespace platform::version
