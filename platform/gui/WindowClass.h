// Window classes registered by name (RegisterClassA) for custom controls: a template control
// of such a class is served by the object that the class's factory makes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::gui {

class Window;

constexpr int IDC_ARROW = 32512;

struct WindowClass {
    // As templates name it ("THERMO"); matched without regard to case, as Win32 does.
    std::string className;
    int cursor = IDC_ARROW;
    // Makes the object that serves a new window of the class, before its first message
    // (WM_SIZE with its size). The object owns itself: its PostNcDestroy deletes it. None,
    // or a factory that returns none: the window is served by a plain Window of the framework
    // that paints nothing.
    std::function<Window*()> createObject;
};

// Registers the class; a second registration of the same name replaces the first. Returns
// the class atom (never 0 for a name that is not empty), 0 when the name is empty.
unsigned short RegisterClass(const WindowClass& windowClass);
// False when there was no such class.
bool UnregisterClass(std::string_view className);
// The registered class of that name; none when there is none.
const WindowClass* FindWindowClass(std::string_view className);

}  // namespace platform::gui
