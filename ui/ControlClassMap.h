// The window classes of the custom controls and the run-time classes whose objects serve
// their windows.
#pragma once

#include "platform/gui/RuntimeClass.h"
#include "platform/gui/WindowClass.h"

#include <string_view>

namespace ui {

// The run-time class registered for the window class name (without regard to case); none
// when there is none.
const platform::gui::RuntimeClass* ControlClassFor(std::string_view windowClassName);

// Enters the class name and the run-time class in the control class map (a second
// registration of the name replaces the first) and registers the window class, whose new
// windows are then served by an object of that run-time class from their first message on.
// Returns the class atom.
unsigned short RegisterControlClass(platform::gui::WindowClass windowClass,
                                    const platform::gui::RuntimeClass& runtimeClass);

}  // namespace ui
