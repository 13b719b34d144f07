// The .reg text formats (REGEDIT4, and version 5 in UTF-16): reading them into the registry
// and writing the registry as them.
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

enum class RegFileFormat {
    Regedit4,  // "REGEDIT4", code page 1252, as Windows 95 and NT 4.0 write it
    Regedit5,  // "Windows Registry Editor Version 5.00", UTF-16LE, as later regedit and Wine's write it
};

// The keys and values of a .reg file of either format, in file order, texts in code page
// 1252; RegFileError for the first bad line.
std::vector<RegFileKey> ParseRegFile(std::string_view bytes);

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

// Writes a .reg file of one key with its subtree ("HKEY_LOCAL_MACHINE\Software\A"), or of
// the whole registry when keyPath is empty, from one consistent view of the store. A key or
// value whose name the format cannot hold is left out and named in the counts. Throws
// StoreError (ERROR_FILE_NOT_FOUND for a key that does not exist).
RegFileCounts ExportRegFile(std::ostream& out, std::string_view keyPath, const RegFileProgress& progress = {},
                            RegFileFormat format = RegFileFormat::Regedit4);

}  // namespace platform::registry
