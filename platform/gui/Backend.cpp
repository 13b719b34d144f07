/*
 * Holds the process's one pointer to the user-interface backend and answers the screen size and
 * focus calls through it. The backend must outlive its use here, since only the pointer is kept.
 */
#include "platform/gui/Backend.h"

#include <stdexcept>

namespace platform::gui {

namespace {
Backend* installed = nullptr;
}

void InstallBackend(Backend* backend) { installed = backend; }

Backend& CurrentBackend() {
    if (!installed) throw std::logic_error("platform::gui: no user-interface backend is installed");
    return *installed;
}

Backend* InstalledBackend() { return installed; }

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return CurrentBackend().ScreenWidth();
    case SM_CYSCREEN: return CurrentBackend().ScreenHeight();
    default: return 0;  // as GetSystemMetrics does for an index it does not know
    }
}

Window* GetFocus() { return CurrentBackend().Focus(); }

Window* SetFocus(Window* window) {
    // Read before the change, because afterwards the backend no longer reports the earlier window.
    Window* previous = CurrentBackend().Focus();
    CurrentBackend().SetFocus(window);
    return previous;
}

}  // namespace platform::gui
