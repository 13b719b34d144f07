// Lets a recorder (the change journal) see every change to the registry store, inside the
// store's transaction and before the change, so that it can keep what was there before.
#pragma once

#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <string_view>

namespace platform::registry {

class RegistryObserver {
public:
    virtual ~RegistryObserver() = default;
    // The key was just created.
    virtual void KeyCreated(RegistryStore& store, KeyId key) = 0;
    // The value is about to be set to type and data (or created with them).
    virtual void ValueSetting(RegistryStore& store, KeyId key, std::string_view name, std::uint32_t type,
                              std::string_view data) = 0;
    // The value is about to be deleted.
    virtual void ValueDeleting(RegistryStore& store, KeyId key, std::string_view name) = 0;
    // The key is about to be deleted with its whole subtree.
    virtual void KeyDeleting(RegistryStore& store, KeyId key) = 0;
};

// One observer per process, installed for a run; nullptr removes it. Not owned.
void InstallRegistryObserver(RegistryObserver* observer);
RegistryObserver* InstalledRegistryObserver();

}  // namespace platform::registry
