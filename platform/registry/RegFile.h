// The REGEDIT4 .reg text format: reading it into the registry and writing the registry as it.
#pragma once

#include "platform/registry/LineError.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreError.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// A line of a .reg file that cannot be taken; nothing of the file has been written.
// Its line is 0 for a name that export cannot write.
class RegFileError : public LineError {
public:
    using LineError::LineError;
};

struct RegFileValue {
    std::string name;  // empty: the key's default value ("@")
    DWORD type = REG_NONE;
    std::string data;
};

struct RegFileKey {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::vector<std::string> names;
    std::vector<RegFileValue> values;
};

// The predefined key of a root name: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// HKEY_CLASSES_ROOT, or their short forms HKLM, HKCU, HKCR, without regard to case.
std::optional<HKEY> RootKeyOfName(std::string_view name);
const char* RootKeyName(HKEY root);

// The keys and values of a REGEDIT4 text, in file order; RegFileError for the first bad line.
std::vector<RegFileKey> ParseRegFile(std::string_view text);

struct RegFileCounts {
    std::size_t keys = 0;
    std::size_t values = 0;
    // Entries the format cannot hold (a line break in a name), left out, one line each.
    std::vector<std::string> skipped;
};
// Called now and then during long work with the keys done and the keys in all.
using RegFileProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the keys into the current machine's registry as one transaction: all or nothing.
// Throws StoreError.
RegFileCounts ImportRegFile(const std::vector<RegFileKey>& keys, const RegFileProgress& progress = {});

// Writes REGEDIT4 text of one key with its subtree ("HKEY_LOCAL_MACHINE\Software\A"), or of
// the whole registry when keyPath is empty, from one consistent view of the store. A key or
// value whose name the format cannot hold is left out and named in the counts. Throws
// StoreError (ERROR_FILE_NOT_FOUND for a key that does not exist).
RegFileCounts ExportRegFile(std::ostream& out, std::string_view keyPath, const RegFileProgress& progress = {});

}  // namespace platform::registry
