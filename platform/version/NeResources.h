// The version resource of a 16-bit NE image: the resource table at the NE header's
// offset 0x24, with its alignment shift and its type entries.
#pragma once

#include "platform/version/ByteSource.h"
#include "platform/version/ResourceRange.h"

#include <cstdint>
#include <optional>

namespace platform::version {

// neOffset is where the "NE" signature lies (the DOS header's e_lfanew). The first
// resource of the type 0x8010 (RT_VERSION as an integer id) is taken. Damaged tables
// give nullopt; the walk is bounded by the table's end and a count of type entries.
std::optional<ResourceRange> FindNeVersionResource(const ByteSource& image, std::uint64_t neOffset);

}  // namespace platform::version
