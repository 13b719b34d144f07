// Brings up the host for one run: the machine and the user-interface backend.
#pragma once

#include "platform/host/HostOptions.h"

#include <memory>

namespace platform::host {

// Keeps the backend alive for the run.
class Host {
public:
    virtual ~Host() = default;
};

// Opens the machine and installs the backend; throws HostOptionError with one line
// when the machine or the display cannot be used.
std::unique_ptr<Host> StartHost(const HostOptions& options, int& argc, char** argv);

}  // namespace platform::host
