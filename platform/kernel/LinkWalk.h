// Symbolic links of the machine followed by handle: each hop is read, judged and walked
// again from a directory held open (the drive root it names, or the link's own directory),
// never through the host path the link holds, and never out of the drives.
#pragma once

#include "platform/kernel/UniqueFd.h"

#include <string>
#include <vector>

#include <sys/stat.h>

namespace platform::kernel {

// Where a walk is: the directories from a drive root down, held open.
struct WalkPosition {
    std::vector<SharedFd> stack;
    int hops = 0;
    const SharedFd& Top() const { return stack.back(); }
};

// Where a chain of links ends: the directory holding the final entry and its name there
// ("." when the chain ends at a directory known only by its handle); exists is false for a
// chain that dangles inside the drives.
struct LinkEnd {
    WalkPosition at;
    std::string name;
    struct stat status {};
    bool exists = false;
};

// Follows the link named linkName in the position's top directory. False when the chain
// leads out of every drive, loops, or is longer than the system follows (40 hops).
bool FollowLink(WalkPosition position, const std::string& linkName, LinkEnd& end);

// Opens the directory name in parent for walking on; it must still be the entry whose
// status was looked at (no link swapped in since): null otherwise.
SharedFd OpenChildDirectory(int parent, const std::string& name, const struct stat& expected);

}  // namespace platform::kernel
