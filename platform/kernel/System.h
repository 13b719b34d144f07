// System facts and services: version, system directories, module name, debug output, error mode.
#pragma once

#include <cstdint>
#include <string>

namespace platform::kernel {

// Windows 95 reports 0xC3B60004 (build 950, top bit set), NT 4.0 0x05650004 (build 1381).
std::uint32_t GetVersion();
// C:\WINDOWS on every machine.
std::string GetWindowsDirectory();
// C:\WINDOWS\SYSTEM on Windows 95, C:\WINDOWS\SYSTEM32 on NT 4.0.
std::string GetSystemDirectory();
// The running program, D:\SETUP.EXE unless the machine was opened otherwise.
std::string GetModuleFileName();

// OutputDebugStringA: the text goes to standard error unchanged.
void OutputDebugString(const std::string& text);

constexpr std::uint32_t SEM_FAILCRITICALERRORS = 0x0001;
// Recorded only: the host never shows critical-error dialogs.
std::uint32_t SetErrorMode(std::uint32_t mode);

}  // namespace platform::kernel
