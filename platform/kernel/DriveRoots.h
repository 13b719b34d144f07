// The drives' root directories held open: every resolution of a Windows path starts from
// one of these handles, and a link is only ever followed from one of them again.
#pragma once

#include "platform/kernel/UniqueFd.h"
#include "platform/kernel/WinError.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace platform::kernel {

struct DriveRootHandle {
    char letter = 0;
    SharedFd handle;
    std::filesystem::path path;  // as the drive's link names it, for messages and records
    std::string canonical;       // the same without links, for judging where an absolute link leads
    struct stat status {};
    bool image = false;  // a disk image in the drive: write-protected
};

// The root of a drive of the current machine: ERROR_PATH_NOT_FOUND for a drive that does
// not exist, ERROR_NOT_READY for one without a disk. The handle is kept while the drive's
// link still leads to the same directory (one stat per call).
[[nodiscard]] Result<DriveRootHandle> OpenDriveRoot(char letter);

// The drives' roots changed (a machine opened or closed): the handles kept for them go.
void ForgetDriveRoots();

}  // namespace platform::kernel
