/*
 * Builds the data of a shell link and writes it as a .lnk file. Save resolves the target, has
 * DescribeTarget add what is known of its volume and file, encodes the result and replaces the
 * file at the link path.
 */
#include "platform/shell/ShellLink.h"

#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileTime.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/Volume.h"

namespace platform::shell {

namespace {

constexpr std::size_t MAX_PATH = 260;

// The volume and file facts the system records beside the target's path.
void DescribeTarget(const kernel::WindowsPathParts& target, ShellLinkData& data) {
    // The drive type comes from the letter alone: A and B count as removable, all others as fixed.
    data.driveType = target.drive == 'A' || target.drive == 'B' ? DRIVE_REMOVABLE : DRIVE_FIXED;
    if (auto volume = kernel::GetVolumeInformation(std::string(1, target.drive) + ":\\")) {
        data.volumeLabel = volume->label;
        data.driveSerialNumber = volume->serialNumber;
    }
    auto resolved = kernel::ResolveParts(target);
    // For a missing target the volume facts are kept and the file fields stay at their defaults.
    if (!resolved || !resolved->Exists()) return;
    const struct stat& status = resolved->status;
    const std::string name = target.components.empty() ? std::string() : target.components.back();
    data.fileAttributes = kernel::AttributesOf(resolved->kind, status, name, resolved->isLink);
    data.creationTime = kernel::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec).ticks;
    data.accessTime = kernel::FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec).ticks;
    data.writeTime = data.creationTime;
    // Only the low 32 bits are kept: a file of 4 GiB and 5 bytes is recorded as 5.
    if (resolved->kind == kernel::EntryKind::File) data.fileSize = static_cast<std::uint32_t>(status.st_size);
}

}  // namespace

void ShellLink::SetIconLocation(std::string path, std::int32_t index) {
    data_.iconLocation = std::move(path);
    data_.iconIndex = index;
}

kernel::WinError ShellLink::Save(const std::string& linkPath) const {
    if (linkPath.size() >= MAX_PATH) return kernel::ERROR_FILENAME_EXCED_RANGE;
    auto target = kernel::ParseWindowsPath(target_);
    if (!target) return target.Error();
    // A copy is filled in, so the object stays unchanged and can be saved again.
    ShellLinkData data = data_;
    data.targetPath = target->ToString();
    DescribeTarget(*target, data);
    const std::optional<std::string> bytes = EncodeShellLink(data);
    // Encoding comes before writing, so a string that cannot be stored leaves an existing link
    // file untouched.
    if (!bytes) return kernel::ERROR_INVALID_PARAMETER;
    return kernel::FileReplacement::Replace(linkPath, *bytes);
}

}  // namespace platform::shell
