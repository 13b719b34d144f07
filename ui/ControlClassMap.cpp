#include "ui/ControlClassMap.h"

#include "platform/gui/Window.h"
#include "platform/kernel/CharCase.h"

#include <map>
#include <string>

namespace ui {

namespace gui = platform::gui;
namespace kernel = platform::kernel;

namespace {

// Keyed by the upper-case name: window class names match without regard to case.
std::map<std::string, const gui::RuntimeClass*>& ControlClassMap() {
    static std::map<std::string, const gui::RuntimeClass*> map;
    return map;
}

// Looks the class up when the window is made, not when it is registered, so that a later
// registration of the name serves the windows made after it.
gui::Window* CreateControlObject(const std::string& windowClassName) {
    const gui::RuntimeClass* runtimeClass = ControlClassFor(windowClassName);
    if (runtimeClass == nullptr || !runtimeClass->IsDerivedFrom(gui::Window::classWindow)) return nullptr;
    return static_cast<gui::Window*>(runtimeClass->CreateObject());
}

}  // namespace

const gui::RuntimeClass* ControlClassFor(std::string_view windowClassName) {
    const auto found = ControlClassMap().find(kernel::ToUpperAscii(windowClassName));
    return found == ControlClassMap().end() ? nullptr : found->second;
}

unsigned short RegisterControlClass(gui::WindowClass windowClass, const gui::RuntimeClass& runtimeClass) {
    ControlClassMap()[kernel::ToUpperAscii(windowClass.className)] = &runtimeClass;
    windowClass.createObject = [name = windowClass.className] { return CreateControlObject(name); };
    return gui::RegisterClass(windowClass);
}

}  // namespace ui
