// The message loop of the framework (MFC's CWinThread::Run and its modal loops): native
// events of the backend and the posted messages and timers of the MessageQueue, with the
// idle protocol of the application object.
#pragma once

#include <functional>

namespace platform::gui {

class Application;
class MessageQueue;
struct Message;

class MessageLoop {
public:
    // The application's main loop: handles messages, calls the idle hook whenever none is
    // waiting, and ends when the quit message is posted; returns (and removes) its code.
    static int Run(Application& app);

    // A nested modal loop (message boxes, modal dialogs): handles messages, never calls the
    // idle hook, until `done` returns true (true) or the quit message is posted (false; the
    // quit message stays posted for the loops outside, as Win32's modal loops re-post it).
    static bool RunModal(const std::function<bool()>& done);

    // Handles the waiting native events or else one posted or timer message; true when
    // something was handled.
    static bool PumpMessage();

    // Hands a message to its window's procedure.
    static void Dispatch(const Message& message);

private:
    // Blocks until something may be waiting.
    static void Wait();
    // An interrupt request becomes the quit message; true when that is posted.
    static bool QuitRequested(MessageQueue& queue);
};

}  // namespace platform::gui
