// What a run of a script holds while it goes: the script and its position, the work in
// progress, the copy list, the help file, the log and the request to end. Commands,
// dialogs and processes reach it here without seeing the application object that owns it.
#pragma once

#include "engine/ScriptFile.h"
#include "platform/kernel/CrtFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

    // The current process and dialog, the flags and the log back to those of a run that
    // has not started; the copy list and the help file go at the end of the run.
    void Reset();
    void RequestExit() { exitRequested = true; }
    // Asks the help viewer of the main window for the help file; nothing without either.
    void ShowHelp(unsigned command, unsigned long data) const;

    std::unique_ptr<ScriptFile> script;
    Process* currentProcess = nullptr;
    platform::gui::Window* currentDialog = nullptr;
    bool exitRequested = false;
    std::int32_t debugMode = 0;
    std::optional<platform::kernel::CrtFile> logFile;
    // The copy list that the adding commands fill; a Process, since the copy run is the
    // list itself.
    std::unique_ptr<Process> copyList;
    std::string helpFile;
};

// The run in progress, or none outside a run.
RunState* CurrentRun();

}  // namespace engine
