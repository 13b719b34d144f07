/*
 * Translates system errors into VerInstallFileA cause bits; write protection shares the bit of
 * denied access, and an error without a bit of its own gives 0.
 */
#include "platform/version/InstallErrors.h"

#include "platform/version/VersionFlags.h"

namespace platform::version {

std::uint32_t CauseBits(kernel::WinError error) {
    switch (error) {
    case kernel::ERROR_ACCESS_DENIED:
    case kernel::ERROR_WRITE_PROTECT: return VIF_ACCESSVIOLATION;
    case kernel::ERROR_SHARING_VIOLATION: return VIF_SHARINGVIOLATION;
    case kernel::ERROR_DISK_FULL: return VIF_OUTOFSPACE;
    case kernel::ERROR_NOT_ENOUGH_MEMORY: return VIF_OUTOFMEMORY;
    default: return 0;
    }
}

}  // namespace platform::version
