#include "platform/gui/MessageLoop.h"

#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/Interrupt.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Window.h"

namespace platform::gui {

int MessageLoop::Run(Application& app) {
    MessageQueue& queue = MessageQueue::Current();
    // The idle protocol of CWinThread::Run: the idle hook runs only when nothing is waiting,
    // its count restarts at 0 after every handled message, and after a false result it is
    // not called again until a message has been handled.
    bool idle = true;
    long idleCount = 0;
    while (!QuitRequested(queue)) {
        if (PumpMessage()) {
            idle = true;
            idleCount = 0;
            continue;
        }
        if (idle) {
            if (!app.OnIdle(idleCount++)) idle = false;
            continue;
        }
        Wait();
    }
    app.quitCode_ = queue.TakeQuit();
    return app.quitCode_;
}

bool MessageLoop::RunModal(const std::function<bool()>& done) {
    MessageQueue& queue = MessageQueue::Current();
    while (!done()) {
        if (QuitRequested(queue)) return false;
        if (!PumpMessage()) Wait();
    }
    return true;
}

bool MessageLoop::QuitRequested(MessageQueue& queue) {
    if (auto code = TakeInterrupt()) queue.PostQuit(*code);
    return queue.QuitPosted();
}

bool MessageLoop::PumpMessage() {
    if (CurrentBackend().DispatchPending()) return true;
    if (auto message = MessageQueue::Current().Take()) {
        Dispatch(*message);
        return true;
    }
    return false;
}

void MessageLoop::Dispatch(const Message& message) {
    // Thread messages (no window) have no receiver yet.
    if (message.window) message.window->WindowProc(message.message, message.wParam, message.lParam);
}

void MessageLoop::Wait() {
    if (MessageQueue::Current().HasWaiting()) return;
    CurrentBackend().WaitMessage();
}

}  // namespace platform::gui
