/*
 * Keeps registry keys by name in one map that owns them, so a pointer from Find is good only until
 * that name is removed or entered again, or the table is reset.
 */
#include "config/RegistryKeyTable.h"

namespace config {

namespace reg = platform::registry;

RegistryKeyTable::RegistryKeyTable() { Reset(); }

RegistryKey* RegistryKeyTable::Find(const std::string& name) const {
    const auto found = keys_.find(name);
    return found != keys_.end() ? found->second.get() : nullptr;
}

void RegistryKeyTable::Remove(const std::string& name) { keys_.erase(name); }

void RegistryKeyTable::Enter(const std::string& name, std::unique_ptr<RegistryKey> key) {
    // A name already in the map gets the new key, and the old object is destroyed here.
    keys_[name] = std::move(key);
}

void RegistryKeyTable::Reset() {
    keys_.clear();
    Enter("hklm", std::make_unique<RegistryKey>(reg::HKEY_LOCAL_MACHINE, ""));
    Enter("hkcu", std::make_unique<RegistryKey>(reg::HKEY_CURRENT_USER, ""));
    Enter("hkcr", std::make_unique<RegistryKey>(reg::HKEY_CLASSES_ROOT, ""));
}

RegistryKeyTable& RegistryKeys() {
    static RegistryKeyTable table;
    return table;
}

}  // namespace config
