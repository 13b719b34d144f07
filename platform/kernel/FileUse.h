// Whether a host file is in use: held open or mapped by any process, as fuser finds it.
#pragma once

#include <functional>
#include <optional>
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

// What the scan of /proc looks for: a file (and the file below it, in a view), and the path
// under which mappings of it show.
struct HolderQuery {
    dev_t device = 0;
    ino_t inode = 0;
    bool hasBelow = false;
    dev_t belowDevice = 0;
    ino_t belowInode = 0;
    std::string canonicalPath;
};

// The scan itself, in this process: whether any process whose /proc entries it can read
// holds the file open or mapped.
bool ScanHolders(const HolderQuery& query);

// A process confined by Landlock cannot read the /proc entries of processes outside its
// confinement. Set, a lease the kernel refuses because another holds the file, while the scan
// finds no holder, means that one of those holds it.
void SetHoldersHidden(bool hidden);

// Where the lease cannot answer (a dry run's view, whose files below are held under another
// identity), the confinement hands the scan to a process that can see every holder. The hook
// answers, or gives nothing and the scan runs here.
using HolderScan = std::function<std::optional<bool>(const HolderQuery& query)>;
void SetHolderScan(HolderScan scan);

}  // namespace platform::kernel
