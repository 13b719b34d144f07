// Durability of a run's writes. Each file is renamed into place whole without waiting for
// the disk, so a killed program leaves the old file or the new one; the file systems the run
// wrote to are synced once when the run ends, before a machine restart and before the
// engine reports success, so that a power cut after that loses nothing. A sync per write
// would make every INI or registry change wait for the disk.
#pragma once

#include "platform/kernel/WinError.h"

#include <sys/stat.h>

namespace platform::kernel {

// Remembers the file system that holds a file the run has just written in the directory.
void NoteWrite(int directory);
// The same when the caller knows the directory's status already.
void NoteWrite(int directory, const struct stat& directoryStatus);

// Syncs every file system noted since the last call, and the one of the current machine's
// directory (the registry lives there). The first failure, or ERROR_SUCCESS.
[[nodiscard]] WinError SyncWrites();

}  // namespace platform::kernel
