// Finding a Windows name in a host directory without regard to case, or by its 8.3 alias,
// in one look: the directory's names are folded once and kept with its identity, read
// again when the directory changed (its change time moved) other than by our own writes,
// which the index follows as they happen. New names in a big directory cost the same as
// in a small one.
#pragma once

#include "platform/kernel/WinError.h"

#include <functional>

#include <sys/stat.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::kernel {

// Pairs of 8.3 name and host name that a medium stores for the entries of one directory
// (a FAT image); none for a host directory, whose aliases are generated as the system does.
using StoredShortNames = std::function<std::vector<std::pair<std::string, std::string>>()>;

// The host name in the directory (a handle) that a Windows name denotes when no entry has
// exactly that name: the first in byte order that equals it without regard to case, else
// the entry whose 8.3 alias it is; the empty string for none.
[[nodiscard]] Result<std::string> FindFoldedName(int directory, std::string_view windowsName,
                                                 const StoredShortNames& stored = {});

// The 8.3 alias of an entry of the directory (its host name); the empty string when the
// entry's own name is a valid 8.3 name.
[[nodiscard]] Result<std::string> ShortNameOf(int directory, const std::string& hostName,
                                              const StoredShortNames& stored = {});

// Our own changes of a directory's entries: the index takes them in without reading the
// directory again.
void NoteNameAdded(int directory, std::string_view hostName);
void NoteNameRemoved(int directory, std::string_view hostName);
// The same for the directory of this status, taken after the change by a caller who needs it too.
void NoteNameAdded(const struct stat& directoryStatus, std::string_view hostName);

}  // namespace platform::kernel
