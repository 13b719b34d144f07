// The store behind the registry functions, for the library's own whole-tree work
// (import and export of .reg files) that must run in one transaction.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

#include <optional>

namespace platform::registry {

// The store of the current machine, opened on first use. Throws StoreError.
RegistryStore& CurrentStore();

// The key a predefined handle names; for HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE\Software\Classes,
// created when missing if create is set. None for other handles.
std::optional<KeyId> PredefinedKey(RegistryStore& store, HKEY key, bool create);

}  // namespace platform::registry
