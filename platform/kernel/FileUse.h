// Whether a host file is in use: held open or mapped by any process, as fuser finds it.
#pragma once

#include <string>

#include <sys/stat.h>

namespace platform::kernel {

// Asks the kernel first (a file nobody holds takes a write lease); otherwise scans
// /proc/*/fd and /proc/*/maps for the file of the given status, as fuser does. Every process
// counts, this one too: on Windows a handle opened without sharing blocks its own
// process as it blocks any other. Processes whose /proc entries cannot be read are skipped.
// The file is the entry name of a directory held open.
bool HostFileInUse(int directory, const std::string& name, const struct stat& status);

}  // namespace platform::kernel
