/*
 * Keeps the process's one observer pointer in an atomic, so installing it and reading it need no
 * lock.
 */
#include "platform/registry/RegistryObserver.h"

#include <atomic>

namespace platform::registry {

namespace {
std::atomic<RegistryObserver*> installed{nullptr};
}

void InstallRegistryObserver(RegistryObserver* observer) { installed.store(observer); }

RegistryObserver* InstalledRegistryObserver() { return installed.load(); }

}  // namespace platform::registry
