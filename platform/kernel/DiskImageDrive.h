// Drives backed by disk images: the images a drive holds (a disk changer when there are
// several), the one in the drive, and what the kernel's services need to know of such a
// drive: it is write-protected, its volume facts are the image's, some entries are damaged.
#pragma once

#include "platform/kernel/DiskImageCache.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/WinError.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::kernel {

struct DriveImages {
    std::vector<std::filesystem::path> images;
    std::size_t current = 0;
};

// Puts images on a drive of the machine in directory: the list is kept in the machine
// (disk-images/drive-x), the first image is inserted and the drive's link points at its
// tree. Throws DiskImageError when the first image cannot be used.
void MountDriveImages(const std::filesystem::path& machineDirectory, char letter,
                      const std::vector<std::filesystem::path>& images);
// The drive holds a directory from now on: its list of images goes.
void ForgetDriveImages(const std::filesystem::path& machineDirectory, char letter);

// The images of a drive of the current machine; none when the drive holds no images.
std::optional<DriveImages> DriveImagesOf(char letter);
// Inserts the image at index of the drive's list (the list cycles, so any index does).
// Throws DiskImageError when that image cannot be used; the drive is then without a disk.
void InsertDriveImage(char letter, std::size_t index);

// Whether a drive root of the current machine is the tree of an image.
bool IsImageRoot(const std::filesystem::path& root);
// The volume facts of an image drive's root; none for other drives.
std::optional<ImageVolumeFacts> ImageVolumeOfRoot(const std::filesystem::path& root);
// The error that reading an entry of an image drive gives (the host names below the
// root): the damage recorded for it or for a directory above it; ERROR_SUCCESS for none.
[[nodiscard]] WinError DamagedImageEntry(const std::filesystem::path& root, const std::vector<std::string>& names);
// What opening a resolved path with CreateFile's access and disposition meets on an image
// drive: ERROR_WRITE_PROTECT for anything that writes or creates, the damage of the entry
// for a read; ERROR_SUCCESS on other drives.
[[nodiscard]] WinError ImageDriveOpenError(const ResolvedPath& resolved, std::uint32_t access,
                                           std::uint32_t disposition);

}  // namespace platform::kernel
