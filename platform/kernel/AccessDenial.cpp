/*
 * Maps the errno of a failed host call to a Windows error and reports refusals to a single
 * process-wide hook.
 */
#include "platform/kernel/AccessDenial.h"

#include <cerrno>

namespace platform::kernel {

namespace {

AccessDeniedHook& Hook() {
    static AccessDeniedHook hook;
    return hook;
}

}  // namespace

void SetAccessDeniedHook(AccessDeniedHook hook) { Hook() = std::move(hook); }

WinError WinErrorAt(int error, int directory, const std::string& name) {
    // An empty std::function throws when called, so it is tested first.
    if ((error == EACCES || error == EPERM) && Hook()) Hook()(directory, name);
    return WinErrorFromErrno(error);
}

}  // namespace platform::kernel
