// Work that runs in slices on idle calls while the message loop stays responsive.
#pragma once

#include "engine/Command.h"
#include "platform/gui/RuntimeClass.h"

namespace engine {

// Its record makes "derives from Process" testable for classes created by name; Process
// itself cannot be created by name.
class Process : public platform::gui::Object {
public:
    static const platform::gui::RuntimeClass classProcess;

    Process() = default;
    // A process that is current when it goes clears the run's current process.
    ~Process() override;

    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classProcess; }

    // One slice of work. Nonzero: call again as soon as the queue is empty; 0: wait for
    // a message. A finished process deletes itself here and returns 1.
    virtual int Step() = 0;
    // Receives the tokens after the process name of a "process" line.
    virtual CommandResult Start(TokenPos position) { return CommandResult::Next(position); }
};

}  // namespace engine
