// Wine's registry files of the machine (system.reg, user.reg, userdef.reg) and its
// registry.db kept in step, so that a program Wine runs in the machine sees what the
// installation wrote, and the installation sees what the program wrote.
#pragma once

#include "platform/registry/WineRegistryMerge.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>

namespace platform::registry {

// A Wine registry file that cannot be read or written; the message names the file.
class WineSyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WineExchange {
    // Keys in system.reg and user.reg after the exchange.
    std::size_t keysInFiles = 0;
    // Keys and values that the exchange created, changed or deleted in registry.db.
    std::size_t registryChanges = 0;
    // Wine's files that were written (those whose text did not change are left alone).
    std::size_t filesWritten = 0;
};

// HKEY_LOCAL_MACHINE is system.reg (HKEY_CLASSES_ROOT is its Software\Classes there too),
// HKEY_CURRENT_USER user.reg. Changes made on either side since the last exchange are
// kept on both (a key that the other side does not know is never lost); where both sides
// changed the same value, precedence decides. userdef.reg (HKEY_USERS\.Default, which the
// registry does not have) is written from HKEY_CURRENT_USER only when it is missing. The
// state of the exchange is kept in .wine-sync/ of the machine for the next one.
// Works on the current machine. Throws StoreError, WineSyncError.
WineExchange ExchangeWineRegistry(WinePrecedence precedence);

// Whether the machine directory holds Wine's registry (system.reg).
bool HasWineRegistry(const std::filesystem::path& machine);

// A Wine prefix used as the current machine for the first time (system.reg but no
// registry.db) gets its registry imported; Wine's files stay as they are. Returns whether
// it did. Throws StoreError, WineSyncError.
bool ImportWineRegistryOnFirstUse();

}  // namespace platform::registry
