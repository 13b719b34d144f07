// The registry side of an undo: the keys and values a run changed compared with what the run
// left, and the changes put back, leaving what someone changed after the run.
#pragma once

#include "platform/journal/JournalDatabase.h"
#include "platform/registry/RegistryStore.h"

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace platform::journal {

struct RegistryCheck {
    // Values (folded key and name) changed after the run: their records are left undone.
    std::set<std::pair<std::string, std::string>> changedValues;
    // Every key and value named as changed after the run.
    std::size_t changed = 0;
};

// Names, one line each, every value that is neither as the run left it nor as it was before
// the run, and every value or subkey someone added to a key the run made:
// HKEY_LOCAL_MACHINE\Key "Value" was changed after run N: the run left "a", now there is "b".
RegistryCheck CheckRegistry(registry::RegistryStore& store, const std::vector<RegistryRecord>& records,
                            const std::string& runName, std::ostream& messages);

// Puts the records back, newest first, except the values the check found changed; a key the
// run made goes only while it holds nothing, so what someone else wrote in it stays.
void UndoRegistry(registry::RegistryStore& store, const std::vector<RegistryRecord>& records,
                  const RegistryCheck& check);

}  // namespace platform::journal
