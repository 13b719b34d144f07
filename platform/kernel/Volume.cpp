// Volume label, serial number and free space of the machine's drives.
#include "platform/kernel/Volume.h"

#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/HostDisk.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <sys/statvfs.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Returns 0 or the errno value itself, which GetDiskFreeSpace then translates.
int StatvfsQuery(const fs::path& directory, HostDiskSpace& space) {
    struct statvfs status {};
    if (::statvfs(directory.c_str(), &status) != 0) return errno;
    // The block counts are in units of f_frsize; f_bsize stands in only when the file system
    // reports none.
    space.fragmentSize = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    space.availableBlocks = status.f_bavail;
    space.totalBlocks = status.f_blocks;
    return 0;
}

// The reference lets SetHostDiskSpaceQuery assign through it, and the local static exists from the
// first call, whatever the order of initialization elsewhere.
HostDiskSpaceQuery& CurrentQuery() {
    static HostDiskSpaceQuery query = StatvfsQuery;
    return query;
}

// The host directory of a root such as "C:\" (none: the current directory's drive), and
// the drive's medium when it holds one.
Result<fs::path> RootDirectory(const std::optional<std::string>& root, const DriveMedium*& medium) {
    using R = Result<fs::path>;
    // Cleared before any failure can return, so the caller never keeps an old medium.
    medium = nullptr;
    if (!Machine::HasCurrent()) return R::Failure(ERROR_PATH_NOT_FOUND);
    const Machine& machine = Machine::Current();
    char letter = machine.CurrentDrive();
    if (root) {
        const std::string& text = *root;
        // Checked before the drive letter, because a network name such as "\\SERVER\SHARE" would
        // otherwise be reported as ERROR_INVALID_NAME.
        if (text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]))
            return R::Failure(ERROR_BAD_NETPATH);
        if (text.size() < 2 || text[1] != ':' || !IsAsciiLetter(text[0])) return R::Failure(ERROR_INVALID_NAME);
        // "C:" and "C:\" pass; "C:\DIR" and "C:X" name something other than a root.
        if (text.size() > 3 || (text.size() == 3 && !IsPathSeparator(text[2]))) return R::Failure(ERROR_DIR_NOT_ROOT);
        letter = ToUpperAscii(text[0]);
    }
    auto directory = machine.DriveRoot(letter);
    if (directory) medium = machine.MediumOf(letter);
    return directory;
}

// FNV-1a of the drive's host path: stable for a drive as long as it stays where it is.
std::uint32_t SerialNumber(const fs::path& directory) {
    std::uint32_t hash = 2166136261u;
    // The bytes are taken as unsigned, so characters above 127 do not spread sign bits over the
    // hash; the multiplication wraps at 32 bits.
    for (unsigned char c : directory.string()) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// Null brings back the statvfs query. The returned previous query lets a caller restore what was
// set before.
HostDiskSpaceQuery SetHostDiskSpaceQuery(HostDiskSpaceQuery query) {
    HostDiskSpaceQuery previous = CurrentQuery();
    CurrentQuery() = query != nullptr ? query : StatvfsQuery;
    return previous;
}

Result<VolumeInformation> GetVolumeInformation(const std::optional<std::string>& root, std::size_t labelBufferSize) {
    using R = Result<VolumeInformation>;
    const DriveMedium* medium = nullptr;
    auto directory = RootDirectory(root, medium);
    if (!directory) return R::Failure(directory.Error());
    VolumeInformation information;
    if (medium != nullptr) {
        const MediumVolumeFacts facts = medium->VolumeFacts();
        information.label = facts.label;
        information.fileSystemName = facts.fileSystemName;
        information.serialNumber = facts.serialNumber;
    } else {
        // The file is optional: if it is missing or empty, the label stays empty and the call
        // still goes on.
        std::ifstream labelFile(*directory / ".windows-label", std::ios::binary);
        if (labelFile && std::getline(labelFile, information.label)) {
            // Binary mode leaves the carriage return of a CRLF line in place, and it must not
            // count as part of the label.
            if (!information.label.empty() && information.label.back() == '\r') information.label.pop_back();
        }
        information.serialNumber = SerialNumber(*directory);
    }
    // The buffer also has to hold the terminating zero, so an 11-character label needs 12. Zero is
    // tested first because 0 - 1 would wrap to a huge size and let every label pass.
    if (labelBufferSize == 0 || information.label.size() > labelBufferSize - 1) return R::Failure(ERROR_MORE_DATA);
    return information;
}

Result<DiskFreeSpace> GetDiskFreeSpace(const std::optional<std::string>& root) {
    using R = Result<DiskFreeSpace>;
    const DriveMedium* medium = nullptr;
    auto directory = RootDirectory(root, medium);
    if (!directory) return R::Failure(directory.Error());
    // A medium is a full, write-protected disk: its own layout, nothing free.
    if (medium != nullptr) {
        const MediumVolumeFacts facts = medium->VolumeFacts();
        // freeClusters is left at its default of 0.
        DiskFreeSpace result;
        result.bytesPerSector = facts.bytesPerSector;
        result.sectorsPerCluster = facts.sectorsPerCluster;
        result.totalClusters = facts.totalClusters;
        return result;
    }
    HostDiskSpace space;
    if (int error = CurrentQuery()(*directory, space)) return R::Failure(WinErrorFromErrno(error));
    // Zero would be a divisor below. The upper limit keeps the sector values within 32 bits and
    // the cluster cap at 1 or more.
    if (space.fragmentSize == 0 || space.fragmentSize > 0x7FFFFFFF) return R::Failure(ERROR_NOT_SUPPORTED);

    DiskFreeSpace result;
    // A 4096-byte fragment becomes 8 sectors of 512 bytes; one of 1000 bytes cannot be split that
    // way and becomes a single sector of 1000.
    if (space.fragmentSize % 512 == 0) {
        result.bytesPerSector = 512;
        result.sectorsPerCluster = static_cast<std::uint32_t>(space.fragmentSize / 512);
    } else {
        result.bytesPerSector = static_cast<std::uint32_t>(space.fragmentSize);
        result.sectorsPerCluster = 1;
    }
    const std::uint64_t clusterBytes = space.fragmentSize;
    // The systems of the time report at most 2 GiB, free or total.
    const std::uint64_t maximumClusters = 0x7FFFFFFFull / clusterBytes;
    const std::uint64_t freeClusters = space.availableBlocks * space.fragmentSize / clusterBytes;
    // With 4096-byte clusters the cap is 0x7FFFFFFF / 4096 = 524287 clusters, just under 2 GiB. It
    // is applied before the cast, so the 64-bit count cannot be cut off.
    result.freeClusters = static_cast<std::uint32_t>(std::min(freeClusters, maximumClusters));
    // One cluster is one fragment, so the host's block count needs no conversion.
    result.totalClusters = static_cast<std::uint32_t>(std::min(space.totalBlocks, maximumClusters));
    return result;
}

}  // namespace platform::kernel
