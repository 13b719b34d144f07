// The window's backend (Qt), loaded only when a run shows its window: a run without one
// starts without Qt's libraries, and every run catches its ending signals before they load.
#pragma once

#include "platform/gui/Backend.h"

#include <functional>
#include <memory>

namespace platform::host {

// Makes the backend from the command line (Qt takes its own options off it).
using WindowBackendFactory = std::function<std::unique_ptr<gui::Backend>(int& argc, char** argv)>;

// For programs linked with the backend itself (benchmarks): used instead of the module.
void UseLinkedWindowBackend(std::unique_ptr<gui::Backend> (*create)(int& argc, char** argv));

// The factory of the module setup-engine-window.so, found beside the program or in
// lib/setup-engine beside the program's directory, where the package installs it. Loaded
// before the run confines itself, after which the program's own files are out of reach.
// Throws HostOptionError when it cannot be loaded.
WindowBackendFactory LoadWindowModule();

}  // namespace platform::host
