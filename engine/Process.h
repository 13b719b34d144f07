// Work that runs in slices on idle calls while the message loop stays responsive.
#pragma once

#include "engine/Command.h"

namespace engine {

class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A process that is current when it goes clears the application's current process.
    virtual ~Process();

    // One slice of work. Nonzero: call again as soon as the queue is empty; 0: wait for
    // a message. A finished process deletes itself here and returns 1.
    virtual int Step() = 0;
    // Receives the tokens after the process name of a "process" line.
    virtual CommandResult Start(TokenPos position) { return CommandResult::Next(position); }
};

}  // namespace engine
