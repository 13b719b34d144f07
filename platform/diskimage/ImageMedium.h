// The medium of a drive that holds a disk image: what the kernel asks of it, read once from
// the image's cache when the image goes into the drive (the cache does not change while
// the image is in a drive).
#pragma once

#include "platform/diskimage/DiskImageCache.h"
#include "platform/kernel/DriveMedium.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::diskimage {

class ImageMedium : public kernel::DriveMedium {
public:
    explicit ImageMedium(const std::filesystem::path& cacheDirectory);

    kernel::MediumVolumeFacts VolumeFacts() const override { return facts_; }
    [[nodiscard]] WinError DamageOf(const std::vector<std::string>& names) const override;
    std::vector<std::pair<std::string, std::string>> StoredShortNames(
        const std::vector<std::string>& directoryNames) const override;

private:
    kernel::MediumVolumeFacts facts_;
    std::map<std::string, WinError> damaged_;
    StoredShortNameMap shortNames_;
};

}  // namespace platform::diskimage
