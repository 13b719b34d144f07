// Starts the writing of finished files to the disk on a helper thread, while the run goes
// on, so that the sync at the end of the run finds little left to write. Nothing waits for
// it: durability comes from that sync (WriteSync.h), this only moves the disk's work earlier.
#pragma once

namespace platform::kernel {

// Takes a duplicate of the open file; the file's data is handed to the disk's queue soon.
// When the helper is behind, the file is left to the final sync instead of waiting here.
void StartWritebackSoon(int fd);

}  // namespace platform::kernel
