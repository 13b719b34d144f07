// The registry functions of the system, kept in the machine's registry.db.
#pragma once

#include "platform/kernel/WinError.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::registry {

using kernel::WinError;
using HKEY = std::uintptr_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;

// The predefined keys carry the system's handle values. HKEY_CLASSES_ROOT is the key
// Software\Classes of HKEY_LOCAL_MACHINE, as on the system.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry results beyond the kernel's codes.
constexpr WinError ERROR_BADDB = 1009;
constexpr WinError ERROR_KEY_DELETED = 1018;
constexpr WinError ERROR_REGISTRY_IO_FAILED = 1016;

// Limits that keep outside input (scripts, .reg files) from growing the store without
// bound: the system's key name length and nesting depth, and a cap on one value's data.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxValueDataSize = 1u << 20;

// Every call is one transaction of the store: done whole or not at all. A subkey path
// may hold several components separated by "\"; empty components are skipped.
[[nodiscard]] WinError RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result);
// Creates the missing keys of the path; the last one created gets the class string.
[[nodiscard]] WinError RegCreateKeyEx(HKEY key, std::string_view subKey, std::string_view keyClass, DWORD options,
                                      REGSAM access, HKEY* result, DWORD* disposition);
[[nodiscard]] WinError RegCloseKey(HKEY key);
// Without data, the type and the size; with data, ERROR_MORE_DATA and the size needed
// when *size is too small. A missing value gives ERROR_FILE_NOT_FOUND.
[[nodiscard]] WinError RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, BYTE* data, DWORD* size);
[[nodiscard]] WinError RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE* data, DWORD size);
[[nodiscard]] WinError RegDeleteValue(HKEY key, std::string_view valueName);
// A key that still has subkeys is deleted with them under Windows 95 and refused with
// ERROR_ACCESS_DENIED under Windows NT, as those systems do. Root keys are never deleted.
[[nodiscard]] WinError RegDeleteKey(HKEY key, std::string_view subKey);
// The lengths count characters: in, the buffer's size with its NUL; out, the name's
// length without it. ERROR_NO_MORE_ITEMS past the last subkey; ERROR_MORE_DATA when
// the name (or the class, when asked for) does not fit.
[[nodiscard]] WinError RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, char* keyClass = nullptr,
                                    DWORD* classLength = nullptr);
[[nodiscard]] WinError RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data,
                                    DWORD* dataSize);

// Closes the store of the current machine and forgets every open handle, so that the
// next call opens the store afresh (after the machine changed, or at the end of a run).
void CloseRegistry();

}  // namespace platform::registry
