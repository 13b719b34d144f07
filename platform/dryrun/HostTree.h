// Small reads of host directories for the views: names in a directory, and opening an entry
// without changing its access time where the system allows that (the owner, or root).
#pragma once

#include <string>
#include <vector>

namespace platform::dryrun {

// The names in a directory held open, "." and ".." left out.
std::vector<std::string> NamesIn(int directory);

// openat without following a link and without updating the access time; where that is not
// allowed (someone else's file), an ordinary open.
int OpenQuietly(int directory, const std::string& name, int flags);

// The whole content of a file below a directory held open, read quietly; false when unreadable.
bool ReadQuietly(int directory, const std::string& relative, std::string& content);

}  // namespace platform::dryrun
