// Brings up the host for one run: the machine and the user-interface backend.
#pragma once

#include "platform/host/HostOptions.h"

#include <memory>

namespace platform::host {

// Keeps the backend alive for the run.
class Host {
public:
    virtual ~Host() = default;
    // Called once the application has shut down (its log closed): carries out the restart
    // of the machine when the program asked for one, and gives the process's exit code.
    virtual int EndRun(int exitCode) = 0;
};

// Opens the machine and installs the backend; throws HostOptionError with one line
// when the machine or the display cannot be used.
std::unique_ptr<Host> StartHost(const HostOptions& options, int& argc, char** argv);

}  // namespace platform::host
