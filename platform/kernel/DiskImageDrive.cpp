// The state of image drives in the machine directory and the queries of the kernel's services.
#include "platform/kernel/DiskImageDrive.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/LinkReplacement.h"
#include "platform/kernel/Machine.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

fs::path ImagesDirectory(const fs::path& machineDirectory) { return machineDirectory / "disk-images"; }

// The letter is lowered, so 'D' and 'd' share the file "drive-d".
fs::path StateFile(const fs::path& machineDirectory, char letter) {
    return ImagesDirectory(machineDirectory) / (std::string("drive-") + ToLowerAscii(letter));
}

fs::path LinkOf(const fs::path& machineDirectory, char letter) {
    return machineDirectory / "dosdevices" / (std::string(1, ToLowerAscii(letter)) + ":");
}

void PointLink(const fs::path& link, const fs::path& target) {
    if (const int error = ReplaceLink(link, target); error != 0)
        throw DiskImageError(
            "cannot point \"" + link.string() + "\" at \"" + target.string() + "\": " + std::strerror(error),
            WinErrorFromErrno(error));
}

// Writes one line for the index and one per image in list order. With the second of two images in
// the drive the text is "current=1", "image=/a.iso", "image=/b.iso".
void WriteState(const fs::path& machineDirectory, char letter, const DriveImages& state) {
    std::string text = "current=" + std::to_string(state.current) + "\n";
    for (const fs::path& image : state.images) text += "image=" + image.string() + "\n";
    const fs::path file = StateFile(machineDirectory, letter);
    if (const WinError error = FileReplacement::ReplaceHost(file, text); error != ERROR_SUCCESS)
        throw DiskImageError("cannot write \"" + file.string() + "\" (error " + std::to_string(error) + ")", error);
}

// Reads back what WriteState wrote. A list without images counts as no list, so a returned state
// has at least one image, which Insert needs for its modulo.
std::optional<DriveImages> ReadState(const fs::path& machineDirectory, char letter) {
    std::ifstream in(StateFile(machineDirectory, letter), std::ios::binary);
    if (!in) return std::nullopt;
    DriveImages state;
    std::string line;
    while (std::getline(in, line)) {
        // strtoul gives 0 for text that is no number, which is the first image.
        if (line.starts_with("current=")) state.current = std::strtoul(line.c_str() + 8, nullptr, 10);
        if (line.starts_with("image=")) state.images.emplace_back(line.substr(6));
    }
    if (state.images.empty()) return std::nullopt;
    // Keeps current a valid index into images for callers that use it directly.
    if (state.current >= state.images.size()) state.current = 0;
    return state;
}

// Needs a non-empty list. The index wraps: with three images, 4 inserts the one at 1. The state is
// written before the image is unpacked, so a disk that fails stays recorded as the current one and
// another can still be chosen from the list.
void Insert(const fs::path& machineDirectory, char letter, DriveImages& state, std::size_t index) {
    state.current = index % state.images.size();
    WriteState(machineDirectory, letter, state);
    try {
        // UnpackImage finishes before the link is touched, so until then the drive still shows its
        // previous tree.
        PointLink(LinkOf(machineDirectory, letter), UnpackImage(machineDirectory, state.images[state.current]));
    } catch (const DiskImageError&) {
        // A disk that cannot be read leaves the drive as an empty one: not ready.
        PointLink(LinkOf(machineDirectory, letter), ImagesDirectory(machineDirectory) / "no-disk");
        // The caller gets the original error, unless pointing the link at "no-disk" threw one of
        // its own.
        throw;
    }
}

}  // namespace

void MountDriveImages(const fs::path& machineDirectory, char letter, const std::vector<fs::path>& images) {
    DriveImages state;
    for (const fs::path& image : images) {
        std::error_code error;
        // The list outlives this process, so a path relative to its working directory would lead
        // elsewhere later.
        state.images.push_back(fs::absolute(image, error).lexically_normal());
    }
    // Checked before anything is written, so an empty call leaves the drive's earlier list alone.
    if (state.images.empty()) throw DiskImageError("no image named for the drive", ERROR_INVALID_PARAMETER);
    std::error_code error;
    // The error is not looked at here: without the directory, WriteState fails and reports it.
    fs::create_directories(ImagesDirectory(machineDirectory), error);
    Insert(machineDirectory, letter, state, 0);
}

// The result of unlink is ignored, so a drive that had no list is fine.
void ForgetDriveImages(const fs::path& machineDirectory, char letter) {
    ::unlink(StateFile(machineDirectory, letter).c_str());
}

std::optional<DriveImages> DriveImagesOf(char letter) {
    if (!Machine::HasCurrent()) return std::nullopt;
    return ReadState(Machine::Current().Directory(), letter);
}

// Needs a current machine, which DriveImagesOf checks and this does not. The list is read from
// disk on each call.
void InsertDriveImage(char letter, std::size_t index) {
    const fs::path& directory = Machine::Current().Directory();
    auto state = ReadState(directory, letter);
    if (!state)
        throw DiskImageError(std::string("drive ") + ToUpperAscii(letter) + ": holds no images", ERROR_NOT_READY);
    Insert(directory, letter, *state, index);
}

// Compares path text without touching the disk. For the machine directory /m,
// "/m/disk-images/k/root" is an image root and "/m/disk-images/k/root/sub" is not.
bool IsImageRoot(const fs::path& root) {
    if (!Machine::HasCurrent() || root.filename() != "root") return false;
    return root.parent_path().parent_path() == ImagesDirectory(Machine::Current().Directory());
}

std::optional<ImageVolumeFacts> ImageVolumeOfRoot(const fs::path& root) {
    if (!IsImageRoot(root)) return std::nullopt;
    return ReadImageVolumeFacts(root.parent_path());
}

// Looks up each prefix of the path from the top: {"a", "b.txt"} tries "a", then "a/b.txt". The
// topmost recorded damage therefore decides. Empty names, the root itself, give ERROR_SUCCESS.
WinError DamagedImageEntry(const fs::path& root, const std::vector<std::string>& names) {
    if (!IsImageRoot(root)) return ERROR_SUCCESS;
    const auto damaged = ReadDamagedEntries(root.parent_path());
    if (damaged.empty()) return ERROR_SUCCESS;
    std::string path;
    for (const std::string& name : names) {
        path += (path.empty() ? "" : "/") + name;
        if (auto found = damaged.find(path); found != damaged.end()) return found->second;
    }
    return ERROR_SUCCESS;
}

WinError ImageDriveOpenError(const ResolvedPath& resolved, std::uint32_t access, std::uint32_t disposition) {
    if (!resolved.writeProtected) return ERROR_SUCCESS;
    // OPEN_ALWAYS creates only when the entry is missing; on an existing one it is a plain open
    // and access decides.
    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
                         disposition == TRUNCATE_EXISTING || (disposition == OPEN_ALWAYS && !resolved.Exists());
    // Tested before the damage, so opening a damaged file for writing gives ERROR_WRITE_PROTECT.
    if (creates || (access & GENERIC_WRITE) != 0) return ERROR_WRITE_PROTECT;
    return DamagedImageEntry(resolved.root, resolved.names);
}

}  // namespace platform::kernel
