// Wine's registry files (system.reg, user.reg, userdef.reg): the text format
// "WINE REGISTRY Version 2" read into keys and values, and written back as Wine writes it.
#pragma once

#include "platform/registry/LineError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// A line of a Wine registry file that cannot be read; nothing of the file was taken.
class WineRegistryError : public LineError {
public:
    using LineError::LineError;
};

struct WineValue {
    std::u16string name;  // empty: the key's default value ("@")
    std::uint32_t type = 0;
    // The bytes as Wine keeps them: text in UTF-16LE, with its terminating NUL.
    std::string data;

    bool operator==(const WineValue&) const = default;
};

struct WineKey {
    // The key's names separated by "\", relative to the file's root.
    std::u16string path;
    // The header's number: seconds since 1970 of the last change.
    std::uint64_t modified = 0;
    // "#time=": the same moment as a FILETIME (100 ns since 1601).
    std::optional<std::uint64_t> time;
    std::optional<std::u16string> keyClass;
    // "#link": a symbolic link, its target in the value SymbolicLinkValue (REG_LINK).
    bool link = false;
    // Option lines of the key that this reader does not know, kept as written.
    std::vector<std::string> otherOptions;
    std::vector<WineValue> values;
};

struct WineRegistryFile {
    // The text after ";; All keys relative to ", as written (for example "REGISTRY\\Machine").
    std::string relativeTo;
    // "#arch=win32" or "#arch=win64": the kind of prefix; empty when the file has none.
    std::string arch;
    // Option lines before the first key that this reader does not know, kept as written.
    std::vector<std::string> otherOptions;
    // In file order. A key that only holds other keys is not listed: its subkeys imply it.
    std::vector<WineKey> keys;
};

// Limits against damaged or hostile files, the same as the registry store's.
constexpr std::size_t kMaxWineFileSize = 256u << 20;

// Reads the whole text; WineRegistryError names the first line that cannot be read.
WineRegistryFile ParseWineRegistry(std::string_view text);

// The text Wine writes for the file: a file that Wine wrote comes out byte for byte.
std::string WriteWineRegistry(const WineRegistryFile& file);

}  // namespace platform::registry
