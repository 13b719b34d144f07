// The disk changer of a drive that holds several disk images: which drive a source
// directory is on, and the next image put in when the Source Disk dialog asks for a disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace install {

// The drive of a source directory ("A:\DISK2") when it holds more than one image.
std::optional<char> DiskChangerDrive(const std::string& sourceDirectory);
// How many images the changer of a drive holds (0 for a drive without images).
std::size_t DiskChangerSize(char drive);
// Puts the next image of the drive in (after the last one the first again) and returns
// the line that says so ("Drive A: now holds disk2.img (2 of 3)."), or why it failed.
std::string InsertNextDisk(char drive);

}  // namespace install
