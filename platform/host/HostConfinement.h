// The confinement of one run of setup-engine, from its host options: applied once the
// machine is open and before the window starts, so the script and every program it starts
// run confined.
#pragma once

#include "platform/host/HostOptions.h"

#include <filesystem>

namespace platform::host {

// The machine is open (at `machine`, a dry run's view included); `temporary` is the run's
// temporary directory or empty. Says on standard error when the kernel cannot confine;
// throws HostOptionError when --confine=required asks for what the kernel cannot give, or
// the kernel refuses the rules.
void ConfineRun(const HostOptions& options, const std::filesystem::path& machine,
                const std::filesystem::path& temporary);

}  // namespace platform::host
