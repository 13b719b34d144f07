// The kernel's side of drive media: opening an entry of a write-protected medium.
#include "platform/kernel/DriveMedium.h"

#include "platform/kernel/File.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"

namespace platform::kernel {

WinError MediumOpenError(const ResolvedPath& resolved, std::uint32_t access, std::uint32_t disposition) {
    if (!resolved.writeProtected) return ERROR_SUCCESS;
    // TRUNCATE_EXISTING makes no new entry but empties an old one, so it counts as writing
    // whatever the access says.
    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
                         disposition == TRUNCATE_EXISTING || (disposition == OPEN_ALWAYS && !resolved.Exists());
    if (creates || (access & GENERIC_WRITE) != 0) return ERROR_WRITE_PROTECT;
    // The medium may be null even here: OpenDriveRoot also marks a root as an image when it merely
    // lies in the image cache.
    const DriveMedium* medium = Machine::HasCurrent() ? Machine::Current().MediumOf(resolved.parts.drive) : nullptr;
    return medium != nullptr ? medium->DamageOf(resolved.names) : ERROR_SUCCESS;
}

}  // namespace platform::kernel
