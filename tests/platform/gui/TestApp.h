// Test doubles for the framework's loop: an application and a frame that record what the
// loop hands them.
#pragma once

#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::gui::test {

using Log = std::vector<std::string>;

class RecordingFrame : public Window {
public:
    explicit RecordingFrame(Log& log) : log_(log) {}

    bool Create() { return CreateFrame("Morvane Installation", WS_OVERLAPPEDWINDOW, Rect{170, 128, 850, 640}, {}); }

    bool OnCommand(int id, int notifyCode) override {
        log_.push_back("command " + std::to_string(id));
        if (onCommand) onCommand(id, notifyCode);
        return true;
    }
    void OnTimer(std::uintptr_t id) override {
        log_.push_back("timer " + std::to_string(id));
        if (onTimer) onTimer(id);
    }
    void OnClose() override {
        log_.push_back("close");
        if (onClose) onClose();
    }
    void PostNcDestroy() override { log_.push_back("PostNcDestroy"); }

    std::function<void(int, int)> onCommand;
    std::function<void(std::uintptr_t)> onTimer;
    std::function<void()> onClose;  // none: the close box does nothing

private:
    Log& log_;
};

// Records every idle call as "idle <count> -> <result>"; the result comes from `onIdle`.
class RecordingApp : public Application {
public:
    RecordingApp() : Application("SETUP"), frame(log) {}

    bool InitInstance() override {
        if (!frame.Create()) return false;
        SetMainWindow(&frame);
        return onInit ? onInit() : true;
    }
    bool OnIdle(long count) override {
        const bool result = onIdle ? onIdle(count) : Application::OnIdle(count);
        log.push_back("idle " + std::to_string(count) + " -> " + std::to_string(result));
        return result;
    }
    int ExitInstance() override {
        log.push_back("exit");
        return Application::ExitInstance();
    }

    Log log;
    RecordingFrame frame;
    std::function<bool()> onInit;
    std::function<bool(long)> onIdle;
};

}  // namespace platform::gui::test
