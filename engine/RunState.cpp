#include "engine/RunState.h"

namespace engine {

namespace {

RunState* current = nullptr;

}  // namespace

RunState::RunState() { current = this; }

RunState::~RunState() {
    if (current == this) current = nullptr;
}

void RunState::Reset() {
    currentDialog = nullptr;
    currentProcess = nullptr;
    exitRequested = false;
    debugMode = 0;
    logFile.reset();
}

RunState* CurrentRun() { return current; }

}  // namespace engine
