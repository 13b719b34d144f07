// GetPrivateProfileStringA and its kin: INI files of the machine read and written key by
// key, as the system's profile functions do.
#pragma once

#include <cstdint>
#include <string>

namespace platform::profile {

// The Windows path that a profile file name denotes: a name without a directory or a
// drive lies in the Windows directory; anything else is an ordinary path.
std::string ProfilePath(const std::string& fileName);

// The value of the key, or the default (without its trailing blanks) when the file,
// the section or the key is missing. A null key gives the names of the section's keys,
// a null section the names of the sections: each name ends in a NUL and the list in a
// second NUL. Returns the number of characters copied without the final NUL; a value
// that does not fit is cut to size - 1 characters, a list to size - 2.
// A null file name is WIN.INI.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                       std::uint32_t size, const char* fileName);
// Sets the key, creating the file and the section when missing; a null value deletes
// the key, a null key the whole section. Every other line stays as it was. The file is
// replaced in one step, never left half written. False when the file cannot be read or
// written (nothing changes then).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);

// The same on WIN.INI.
std::uint32_t GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                std::uint32_t size);
bool WriteProfileStringA(const char* section, const char* key, const char* value);

}  // namespace platform::profile
