#include "engine/RunState.h"

#include "engine/Process.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

namespace engine {

namespace {

RunState* current = nullptr;

}  // namespace

RunState::RunState() { current = this; }

RunState::~RunState() {
    // The copy list goes first, while the run is still current: the processes it holds
    // clear themselves from the run as they go, before the log and the script are gone.
    copyList.reset();
    if (current == this) current = nullptr;
}

void RunState::Reset() {
    currentDialog = nullptr;
    currentProcess = nullptr;
    exitRequested = false;
    debugMode = 0;
    logFile.reset();
}

void RunState::ShowHelp(unsigned command, unsigned long data) const {
    const platform::gui::Application* application = platform::gui::Application::Current();
    platform::gui::Window* mainWindow = application != nullptr ? application->MainWindow() : nullptr;
    if (mainWindow == nullptr || helpFile.empty()) return;
    platform::gui::WinHelp(mainWindow, helpFile, command, data);
}

RunState* CurrentRun() { return current; }

}  // namespace engine
