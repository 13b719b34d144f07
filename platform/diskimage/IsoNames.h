// The names of a CD that are no plain file names: a Joliet or Rock Ridge name holding "/"
// (libarchive makes it a directory the disk does not have) or NUL (libarchive cuts the
// path there). libarchive gives no way to see either, so the directories are read here.
#pragma once

#include "platform/diskimage/ImageBytes.h"

#include <string>
#include <vector>

namespace platform::diskimage {

// The paths, as libarchive reports them (UTF-8, "/" between components), of the entries
// whose name in the primary (Rock Ridge) or the Joliet tree holds "/" or NUL. Entries at or
// below such a path are left out of the disk, as other names that are not plain are.
std::vector<std::string> UnplainIsoPaths(const ImageBytes& bytes);

// True when path is one of paths or lies below one.
bool IsAtOrBelowAny(const std::string& path, const std::vector<std::string>& paths);

}  // namespace platform::diskimage
