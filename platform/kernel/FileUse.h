// Whether a host file is in use: held open or mapped by any process, as fuser finds it.
#pragma once

#include <functional>
#include <string>

#include <sys/stat.h>

namespace platform::kernel {

// Asks the kernel first (a file nobody holds takes a write lease); otherwise scans
// /proc/*/fd and /proc/*/maps for the file of the given status, as fuser does. Every process
// counts, this one too: on Windows a handle opened without sharing blocks its own
// process as it blocks any other. Processes whose /proc entries cannot be read are skipped.
// The file is the entry name of a directory held open.
bool HostFileInUse(int directory, const std::string& name, const struct stat& status);

// A view laid over the machine (a dry run's overlay) shows files that processes outside it
// hold under another identity: the machine's own file below. The hook gives that file's
// status where there is one; the entry is then in use when either is held.
using FileBelow = std::function<bool(int directory, const std::string& name, struct stat& below)>;
void SetFileBelow(FileBelow hook);

}  // namespace platform::kernel
