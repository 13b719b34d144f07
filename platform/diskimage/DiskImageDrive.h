// The face of the disk-image driver: drives of the machine that hold disk images, the
// images a drive holds (a disk changer when there are several) and the one in the drive,
// whose medium the machine gets (kernel/DriveMedium.h).
#pragma once

#include "platform/diskimage/DiskImageCache.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace platform::diskimage {

struct DriveImages {
    std::vector<std::filesystem::path> images;
    std::size_t current = 0;
};

// Drive letter to the images put in it; the first goes in the drive.
using ImageMounts = std::map<char, std::vector<std::filesystem::path>>;

// Once the machine is open (kernel::Machine::Open): puts the images of mounts in their
// drives, the list kept in the machine (disk-images/drive-x) and each drive's link pointed
// at the first image's tree; then gives every drive of the machine that holds an image its
// medium, and forgets the list of a drive that holds a directory now. Throws
// kernel::MachineError naming the drive and the image, as opening the machine does.
void OpenImageDrives(const ImageMounts& mounts = {});

// The images of a drive of the current machine; none when the drive holds no images.
std::optional<DriveImages> DriveImagesOf(char letter);
// Inserts the image at index of the drive's list (the list cycles, so any index does).
// Throws DiskImageError when that image cannot be used; the drive is then without a disk.
void InsertDriveImage(char letter, std::size_t index);

}  // namespace platform::diskimage
