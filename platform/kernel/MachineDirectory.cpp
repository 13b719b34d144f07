#include "platform/kernel/MachineDirectory.h"

#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/UniqueFd.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::kernel {

MachineDirectory InspectMachineDirectory(const std::filesystem::path& directory) {
    const UniqueFd handle(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!handle.Valid()) {
        if (errno == ENOENT) return MachineDirectory::Missing;
        return errno == ENOTDIR ? MachineDirectory::Foreign : MachineDirectory::Unknown;
    }
    // A machine is told by its names alone: its directory is not listed, so that its
    // access time stays as it was (a dry run leaves the machine to its last time).
    struct stat status {};
    for (const char* name : {"drive_c", "dosdevices"})
        if (::fstatat(handle.Get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0) return MachineDirectory::Machine;
    const DirectoryListing listing = ListDirectoryAt(handle.Get());
    if (!listing) return MachineDirectory::Unknown;
    while (const dirent* entry = ::readdir(listing.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return MachineDirectory::Foreign;
    return MachineDirectory::Empty;
}

}  // namespace platform::kernel
