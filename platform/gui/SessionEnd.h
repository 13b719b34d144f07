// The end of the Windows session that a program asks for: a restart of the machine or a
// log-off. The program ends with the session, through its normal shut-down; what a restart
// does to the machine is carried out by the host after that.
#pragma once

#include <cstdint>

namespace platform::gui {

constexpr unsigned EWX_LOGOFF = 0;
constexpr unsigned EWX_SHUTDOWN = 1;
constexpr unsigned EWX_REBOOT = 2;

enum class SessionEnd { None, LogOff, Restart };

// Whether the user holds the privilege to end the session; the host decides.
void SetSessionEndAllowed(bool allowed);

// ExitWindowsEx: false, and nothing happens, when the session end is not allowed.
// Otherwise the request is kept and the quit message posted with code 0; a shut-down
// counts as a restart of the machine.
bool ExitWindowsEx(unsigned flags, std::uint32_t reserved);

// What was asked for; None when the session goes on.
SessionEnd RequestedSessionEnd();

}  // namespace platform::gui
