// Names of the machine's entries on the host: Windows names are code page 1252, host names
// UTF-8, as Wine keeps them, so that a program run by Wine finds what the engine wrote.
#pragma once

#include <string>
#include <string_view>

namespace platform::kernel {

// Appends one character in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The host name of a Windows name: each character in UTF-8.
std::string HostNameOf(std::string_view windowsName);

// The Windows name of a host name: UTF-8 read back to code page 1252. A name that is not
// valid UTF-8 (made by an earlier engine, which wrote the bytes as they were) is taken as
// code page 1252 bytes; exact is false for a name whose characters the code page lacks.
std::string WindowsNameOf(std::string_view hostName, bool* exact = nullptr);

}  // namespace platform::kernel
