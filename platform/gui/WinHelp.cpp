#include "platform/gui/Window.h"

#include "platform/kernel/System.h"

#include <cstdio>

namespace platform::gui {

bool WinHelp(Window* window, const std::string& helpFile, unsigned command, unsigned long data) {
    (void)window;
    char line[64];
    if (command == HELP_CONTEXT) {
        std::snprintf(line, sizeof line, "HELP_CONTEXT %lu", data);
    } else if (command == HELP_QUIT) {
        std::snprintf(line, sizeof line, "HELP_QUIT");
    } else {
        std::snprintf(line, sizeof line, "command 0x%04X data %lu", command, data);
    }
    platform::kernel::OutputDebugString("WinHelp(" + helpFile + ", " + line + "): no help viewer on this host\n");
    // Closing a viewer that is not there succeeds; showing help cannot.
    return command == HELP_QUIT;
}

}  // namespace platform::gui
