// Names and text data between Wine's form (UTF-16) and the registry store's (code page 1252),
// the conversions RegSetValueExA and RegQueryValueExA make on the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::registry {

// Characters that code page 1252 lacks become '?'.
std::string AnsiOfWine(std::u16string_view text);
std::u16string WineOfAnsi(std::string_view text);
// Whether the registry can hold the name (a key path or a value name) as it is: it survives
// the way through code page 1252 unchanged and holds no line break, which no .reg file can
// hold. Other names stay in Wine's files alone.
bool RegistryCanName(std::u16string_view text);
// The form a Wine key path or value name is compared in: the registry's folded name.
std::string RegistryIdentity(std::u16string_view name);

// Value data: text types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are converted unit by unit,
// NULs included; every other type is the same bytes in both forms.
std::string AnsiDataOfWine(std::uint32_t type, std::string_view data);
std::string WineDataOfAnsi(std::uint32_t type, std::string_view data);

}  // namespace platform::registry
