// The keys that scripts name with regkey, names matched exactly; starts with hklm, hkcu, hkcr.
#pragma once

#include "config/RegistryKey.h"

#include <map>
#include <memory>
#include <string>

namespace config {

class RegistryKeyTable {
public:
    RegistryKeyTable();

    RegistryKey* Find(const std::string& name) const;
    void Remove(const std::string& name);
    void Enter(const std::string& name, std::unique_ptr<RegistryKey> key);
    // Back to the three roots, as at start-up.
    void Reset();

private:
    std::map<std::string, std::unique_ptr<RegistryKey>> keys_;
};

// The single table of the running engine.
RegistryKeyTable& RegistryKeys();

}  // namespace config
