// The interactive backend: Qt 6 Widgets. It owns the QApplication.
#pragma once

#include "platform/gui/Backend.h"

#include <memory>

namespace platform::gui {

// Creates the QApplication from the command line (Qt takes its own options off it).
std::unique_ptr<Backend> CreateQtBackend(int& argc, char** argv);

}  // namespace platform::gui
