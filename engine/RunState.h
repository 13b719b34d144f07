// What a run of a script holds while it goes: the script and its position, the work in
// progress, the log and the request to end. Diagnostics and processes reach it here
// without seeing the application object that owns it.
#pragma once

#include "engine/ScriptFile.h"
#include "platform/kernel/CrtFile.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::gui {
class Window;
}

namespace engine {

class Process;

struct RunState {
    RunState();
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Back to the state of a run that has not started.
    void Reset();
    void RequestExit() { exitRequested = true; }

    std::unique_ptr<ScriptFile> script;
    Process* currentProcess = nullptr;
    platform::gui::Window* currentDialog = nullptr;
    bool exitRequested = false;
    std::int32_t debugMode = 0;
    std::optional<platform::kernel::CrtFile> logFile;
};

// The run in progress, or none outside a run.
RunState* CurrentRun();

}  // namespace engine
