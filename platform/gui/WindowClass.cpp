/*
 * Keeps the registered window classes in one list that is searched by name without regard to case,
 * so a name has at most one entry.
 */
#include "platform/gui/WindowClass.h"

#include "platform/kernel/CharCase.h"

#include <vector>

namespace platform::gui {

namespace {

struct Registered {
    WindowClass windowClass;
    unsigned short atom;
};

std::vector<Registered>& Classes() {
    static std::vector<Registered> classes;
    return classes;
}

// Class atoms of registered classes lie from 0xC000 up, as Win32's do.
unsigned short nextAtom = 0xC000;

Registered* Find(std::string_view name) {
    for (Registered& entry : Classes()) {
        if (kernel::EqualsIgnoreCase(entry.windowClass.className, name)) return &entry;
    }
    return nullptr;
}

}  // namespace

unsigned short RegisterClass(const WindowClass& windowClass) {
    if (windowClass.className.empty()) return 0;
    if (Registered* existing = Find(windowClass.className)) {
        // The entry keeps its atom: "THERMO" registered first gets 0xC000, and "thermo" after it
        // replaces the class and returns 0xC000 again.
        existing->windowClass = windowClass;
        return existing->atom;
    }
    Classes().push_back(Registered{windowClass, nextAtom++});
    return Classes().back().atom;
}

bool UnregisterClass(std::string_view className) {
    return std::erase_if(Classes(), [&](const Registered& entry) {
               return kernel::EqualsIgnoreCase(entry.windowClass.className, className);
           }) > 0;
}

const WindowClass* FindWindowClass(std::string_view className) {
    const Registered* entry = Find(className);
    // The pointer leads into the list itself, so use it before another class is added or removed,
    // which can move the entries.
    return entry ? &entry->windowClass : nullptr;
}

}  // namespace platform::gui
