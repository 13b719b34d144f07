// The state of image drives in the machine directory, and their media given to the machine.
#include "platform/diskimage/DiskImageDrive.h"

#include "platform/diskimage/ImageMedium.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/LinkReplacement.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace platform::diskimage {

using kernel::ERROR_INVALID_PARAMETER;
using kernel::ERROR_NOT_READY;
using kernel::ERROR_SUCCESS;
using kernel::Machine;

namespace fs = std::filesystem;

namespace {

fs::path ImagesDirectory(const fs::path& machineDirectory) { return machineDirectory / "disk-images"; }

fs::path StateFile(const fs::path& machineDirectory, char letter) {
    return ImagesDirectory(machineDirectory) / (std::string("drive-") + kernel::ToLowerAscii(letter));
}

void PointLink(const fs::path& link, const fs::path& target) {
    if (const int error = kernel::ReplaceLink(link, target); error != 0)
        throw DiskImageError(
            "cannot point \"" + link.string() + "\" at \"" + target.string() + "\": " + std::strerror(error),
            kernel::WinErrorFromErrno(error));
}

void WriteState(const fs::path& machineDirectory, char letter, const DriveImages& state) {
    std::string text = "current=" + std::to_string(state.current) + "\n";
    for (const fs::path& image : state.images) text += "image=" + image.string() + "\n";
    const fs::path file = StateFile(machineDirectory, letter);
    if (const WinError error = kernel::FileReplacement::ReplaceHost(file, text); error != ERROR_SUCCESS)
        throw DiskImageError("cannot write \"" + file.string() + "\" (error " + std::to_string(error) + ")", error);
}

std::optional<DriveImages> ReadState(const fs::path& machineDirectory, char letter) {
    std::ifstream in(StateFile(machineDirectory, letter), std::ios::binary);
    if (!in) return std::nullopt;
    DriveImages state;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("current=")) state.current = std::strtoul(line.c_str() + 8, nullptr, 10);
        if (line.starts_with("image=")) state.images.emplace_back(line.substr(6));
    }
    if (state.images.empty()) return std::nullopt;
    if (state.current >= state.images.size()) state.current = 0;
    return state;
}

// The cache directory of the image whose tree a drive's root is; none for any other root.
std::optional<fs::path> ImageCacheOfRoot(const Machine& machine, const fs::path& root) {
    if (root.filename() != "root" || root.parent_path().parent_path() != ImagesDirectory(machine.Directory()))
        return std::nullopt;
    return root.parent_path();
}

// The drive gets the medium of the image in it, or none when it holds no image (or no disk).
// A drive that holds a directory now has no list of images any more.
void SetDriveMedium(Machine& machine, char letter) {
    const auto root = machine.DriveRoot(letter);
    const auto cache = root ? ImageCacheOfRoot(machine, *root) : std::nullopt;
    if (cache) {
        machine.SetMedium(letter, std::make_unique<ImageMedium>(*cache));
        return;
    }
    machine.SetMedium(letter, nullptr);
    if (root) ::unlink(StateFile(machine.Directory(), letter).c_str());
}

void Insert(Machine& machine, char letter, DriveImages& state, std::size_t index) {
    state.current = index % state.images.size();
    WriteState(machine.Directory(), letter, state);
    try {
        PointLink(machine.DriveLink(letter), UnpackImage(machine.Directory(), state.images[state.current]));
    } catch (const DiskImageError&) {
        // A disk that cannot be read leaves the drive as an empty one: not ready.
        machine.SetMedium(letter, nullptr);
        PointLink(machine.DriveLink(letter), ImagesDirectory(machine.Directory()) / "no-disk");
        throw;
    }
    SetDriveMedium(machine, letter);
}

void MountDriveImages(Machine& machine, char letter, const std::vector<fs::path>& images) {
    DriveImages state;
    for (const fs::path& image : images) {
        std::error_code error;
        state.images.push_back(fs::absolute(image, error).lexically_normal());
    }
    if (state.images.empty()) throw DiskImageError("no image named for the drive", ERROR_INVALID_PARAMETER);
    // The image is read before the drive changes: a refused one leaves the drive, and the
    // images it held, as they were.
    const fs::path root = UnpackImage(machine.Directory(), state.images[0]);
    WriteState(machine.Directory(), letter, state);
    PointLink(machine.DriveLink(letter), root);
    SetDriveMedium(machine, letter);
}

}  // namespace

void OpenImageDrives(const ImageMounts& mounts) {
    Machine& machine = Machine::Current();
    for (const auto& [letter, images] : mounts) {
        if (!kernel::IsAsciiLetter(letter))
            throw kernel::MachineError(std::string("invalid drive letter '") + letter + "' for a disk image");
        try {
            MountDriveImages(machine, letter, images);
        } catch (const DiskImageError& error) {
            throw kernel::MachineError("cannot mount " + std::string(1, kernel::ToUpperAscii(letter)) + ": " +
                                       error.what());
        }
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) SetDriveMedium(machine, letter);
}

std::optional<DriveImages> DriveImagesOf(char letter) {
    if (!Machine::HasCurrent()) return std::nullopt;
    return ReadState(Machine::Current().Directory(), letter);
}

void InsertDriveImage(char letter, std::size_t index) {
    Machine& machine = Machine::Current();
    auto state = ReadState(machine.Directory(), letter);
    if (!state)
        throw DiskImageError(std::string("drive ") + kernel::ToUpperAscii(letter) + ": holds no images",
                             ERROR_NOT_READY);
    Insert(machine, letter, *state, index);
}

}  // namespace platform::diskimage
