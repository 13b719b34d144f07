#include "engine/Process.h"

#include "engine/SetupApp.h"

namespace engine {

Process::~Process() {
    SetupApp* app = SetupApp::Instance();
    if (app != nullptr && app->currentProcess == this) app->currentProcess = nullptr;
}

}  // namespace engine
