// Command maps: tables that route WM_COMMAND by control id and notification code to member
// functions, tried from the most derived class's table to the base's.
#pragma once

#include <span>

namespace platform::gui {

// One entry: ids firstId..lastId with the notification code go to the handler; a handler
// with an int parameter receives the id.
template <typename T>
struct CommandEntry {
    int notifyCode;
    int firstId;
    int lastId;
    void (T::*handler)() = nullptr;
    void (T::*rangeHandler)(int id) = nullptr;
};

// ON_COMMAND and ON_BN_CLICKED: a button click or a menu or key command.
template <typename T>
constexpr CommandEntry<T> OnCommandId(int id, void (T::*handler)()) {
    return CommandEntry<T>{0, id, id, handler, nullptr};
}
// ON_COMMAND_RANGE: the handler receives the id.
template <typename T>
constexpr CommandEntry<T> OnCommandIds(int firstId, int lastId, void (T::*handler)(int)) {
    return CommandEntry<T>{0, firstId, lastId, nullptr, handler};
}
// ON_CONTROL / ON_EN_CHANGE and the like: a notification of one control.
template <typename T>
constexpr CommandEntry<T> OnNotify(int notifyCode, int id, void (T::*handler)()) {
    return CommandEntry<T>{notifyCode, id, id, handler, nullptr};
}

// Runs the first entry of the map that matches; false when none does. A class's
// OnCmdMsg is `return RouteCommand(*this, kMap, id, code) || Base::OnCmdMsg(id, code);`.
template <typename T>
bool RouteCommand(T& target, std::span<const CommandEntry<T>> map, int id, int notifyCode) {
    for (const CommandEntry<T>& entry : map) {
        // A command entry takes clicks (0) and accelerators (1), as MFC's ON_COMMAND does.
        const bool codeMatches =
            entry.notifyCode == 0 ? (notifyCode == 0 || notifyCode == 1) : entry.notifyCode == notifyCode;
        if (!codeMatches || id < entry.firstId || id > entry.lastId) continue;
        if (entry.rangeHandler) {
            (target.*entry.rangeHandler)(id);
        } else {
            (target.*entry.handler)();
        }
        return true;
    }
    return false;
}

}  // namespace platform::gui
