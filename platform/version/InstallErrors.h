// The VerInstallFileA bits that name the cause of a failed file operation.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstdint>

namespace platform::version {

// VIF_ACCESSVIOLATION, VIF_SHARINGVIOLATION, VIF_OUTOFSPACE or VIF_OUTOFMEMORY for the
// errors that mean them, 0 for any other; the caller adds what failed (create, delete, ...).
std::uint32_t CauseBits(kernel::WinError error);

}  // namespace platform::version
