/*
 * Keeps the permission and the last accepted request, which also posts the quit message.
 */
#include "platform/gui/SessionEnd.h"

#include "platform/gui/Application.h"

namespace platform::gui {

namespace {

bool allowed = true;
SessionEnd requested = SessionEnd::None;

}  // namespace

void SetSessionEndAllowed(bool value) { allowed = value; }

bool ExitWindowsEx(unsigned flags, std::uint32_t reserved) {
    (void)reserved;
    if (!allowed) return false;
    // EWX_LOGOFF is 0 and has no bit to test, so neither bit set means log-off.
    requested = (flags & (EWX_SHUTDOWN | EWX_REBOOT)) != 0 ? SessionEnd::Restart : SessionEnd::LogOff;
    PostQuitMessage(0);
    return true;
}

SessionEnd RequestedSessionEnd() { return requested; }

}  // namespace platform::gui
