// A mount namespace of the process's own, whose mounts no other process sees and which ends
// with the last process in it: entered directly by root, else inside a user namespace of its
// own in which the process keeps its user and group.
#pragma once

#include <string>

namespace platform::dryrun {

struct NamespaceEntry {
    bool entered = false;
    // Whether a user namespace was needed (mounts then take the options for one).
    bool userNamespace = false;
    // Why the process could not enter one.
    std::string reason;
};

// Only while the process has a single thread: a namespace entered later would hold the
// calling thread alone.
NamespaceEntry EnterMountNamespace();

}  // namespace platform::dryrun
