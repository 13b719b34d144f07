/*
 * Packs the two low bytes of GetVersion into one number: major 4, minor 10 gives 410.
 */
#include "engine/WindowsVersion.h"

#include "platform/kernel/System.h"

#include <cstdint>

namespace engine {

int WindowsVersion() {
    const std::uint32_t version = platform::kernel::GetVersion();
    return static_cast<int>(version & 0xFF) * 100 + static_cast<int>((version >> 8) & 0xFF);
}

}  // namespace engine
