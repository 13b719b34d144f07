// The disk changer seen from the copy run: the disk-image driver keeps the images, this says which comes next.
#include "install/DiskChanger.h"

#include "platform/diskimage/DiskImageDrive.h"
#include "platform/kernel/PathResolution.h"

namespace install {

namespace diskimage = platform::diskimage;
namespace kernel = platform::kernel;

std::optional<char> DiskChangerDrive(const std::string& sourceDirectory) {
    // The length is tested first, so that both characters exist when they are read. A path without
    // a drive letter, such as "\\SERVER\DISK1", gives none.
    if (sourceDirectory.size() < 2 || sourceDirectory[1] != ':' || !kernel::IsAsciiLetter(sourceDirectory[0]))
        return std::nullopt;
    const char drive = kernel::ToUpperAscii(sourceDirectory[0]);
    // With a single image there is nothing to change to, so the drive counts as having no changer.
    if (DiskChangerSize(drive) < 2) return std::nullopt;
    return drive;
}

std::size_t DiskChangerSize(char drive) {
    const auto images = diskimage::DriveImagesOf(drive);
    return images ? images->images.size() : 0;
}

std::string InsertNextDisk(char drive) {
    const auto images = diskimage::DriveImagesOf(drive);
    if (!images) return std::string("Drive ") + drive + ": holds no disk images.";
    // Wraps round: with three images and current at 2, (2 + 1) % 3 gives 0, the first image,
    // reported below as "1 of 3".
    const std::size_t next = (images->current + 1) % images->images.size();
    const std::string name = images->images[next].filename().string();
    try {
        // Only a DiskImageError becomes a line of text here; any other exception passes to the
        // caller.
        diskimage::InsertDriveImage(drive, next);
    } catch (const diskimage::DiskImageError& error) {
        return std::string("Drive ") + drive + ": cannot read " + name + ": " + error.what();
    }
    return std::string("Drive ") + drive + ": now holds " + name + " (" + std::to_string(next + 1) + " of " +
           std::to_string(images->images.size()) + ").";
}

}  // namespace install
