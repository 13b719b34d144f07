// Removing a directory tree by handle: nothing below the directory is ever followed, so a
// link put into the tree meanwhile is removed, never what it names.
#pragma once

#include <string>

namespace platform::kernel {

// Removes everything in the directory held open; false (errno set) at the first failure.
bool EmptyDirectory(int directory);

// Empties and removes the directory name in parent.
bool RemoveTreeAt(int parent, const std::string& name);

}  // namespace platform::kernel
