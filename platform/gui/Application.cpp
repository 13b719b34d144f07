#include "platform/gui/Application.h"

#include "platform/gui/MessageLoop.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Window.h"

#include <utility>

namespace platform::gui {

namespace {
Application* current = nullptr;
}

Application::Application(std::string appName) : appName_(std::move(appName)) { current = this; }

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::Current() { return current; }

int Application::Run() {
    if (!InitInstance()) {
        // As AfxWinMain does: the main window goes, and the loop never runs.
        if (mainWindow_) mainWindow_->DestroyWindow();
        MessageQueue& queue = MessageQueue::Current();
        quitCode_ = queue.QuitPosted() ? queue.TakeQuit() : 0;
        return ExitInstance();
    }
    MessageLoop::Run(*this);
    return ExitInstance();
}

bool Application::OnIdle(long count) {
    // The framework's own idle work (MFC updates command UI and frees temporary objects
    // at count 0) has nothing to do here, but asks for the second call all the same.
    return count == 0;
}

int Application::ExitInstance() { return quitCode_; }

void PostQuitMessage(int exitCode) { MessageQueue::Current().PostQuit(exitCode); }

}  // namespace platform::gui
