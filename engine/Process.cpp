/*
 * Ties Process into the runtime class records and lets a dying process withdraw from the current
 * run, so that no idle call steps a deleted object.
 */
#include "engine/Process.h"

#include "engine/RunState.h"

namespace engine {

const platform::gui::RuntimeClass Process::classProcess = {"Process", sizeof(Process),
                                                           &platform::gui::Object::classObject, nullptr};

namespace {

const platform::gui::ClassRegistration registration(Process::classProcess);

}  // namespace

Process::~Process() {
    RunState* app = CurrentRun();
    if (app != nullptr && app->currentProcess == this) app->currentProcess = nullptr;
}

}  // namespace engine
