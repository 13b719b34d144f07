// Whether a display the window backend can use is there, asked before the toolkit
// starts, because the toolkit aborts the program when its display cannot be reached.
#pragma once

namespace platform::host {

// A platform named in QT_QPA_PLATFORM or a Wayland display counts as there; an X display
// on this machine counts only when its server accepts a connection.
bool DisplayAvailable();

}  // namespace platform::host
