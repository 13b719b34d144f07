// The sections of WIN.INI and SYSTEM.INI that Windows NT, and Wine with it, keep in the
// registry: the machine's HKLM\Software\Microsoft\Windows NT\CurrentVersion\IniFileMapping
// names per file each mapped section and its key ("USR:path" below HKEY_CURRENT_USER,
// "SYS:path" below HKEY_LOCAL_MACHINE\Software). The engine's scripts keep reading and
// writing the INI files; the exchange with Wine's files carries the mapped sections' lines
// to their keys and back, so that a program under Wine sees `load=` of [windows] and the
// scripts see what such a program wrote with WriteProfileString.
#pragma once

#include <cstddef>

namespace platform::registry {

// Sets each value of a mapped key that differs from its line of the INI file (or that is
// missing); lines of the file are never taken away from the key. The count of values set.
std::size_t IniSectionsToRegistry();
// Sets each line of a mapped section that differs from its value of the key (or that is
// missing). The count of lines set.
std::size_t RegistryToIniSections();

}  // namespace platform::registry
