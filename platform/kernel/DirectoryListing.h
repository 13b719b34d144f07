// The names of a directory held open, read through a descriptor of the listing's own so
// that the handle stays as it was.
#pragma once

#include <memory>

#include <dirent.h>

namespace platform::kernel {

using DirectoryListing = std::unique_ptr<DIR, int (*)(DIR*)>;

// A listing of the directory; empty (errno set) when it cannot be read.
DirectoryListing ListDirectoryAt(int directory);

}  // namespace platform::kernel
