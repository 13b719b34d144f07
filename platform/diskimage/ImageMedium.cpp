// The facts of an image's cache as the kernel asks for them.
#include "platform/diskimage/ImageMedium.h"

namespace platform::diskimage {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) path += (path.empty() ? "" : "/") + name;
    return path;
}

}  // namespace

ImageMedium::ImageMedium(const std::filesystem::path& cacheDirectory)
    : damaged_(ReadDamagedEntries(cacheDirectory)), shortNames_(ReadStoredShortNames(cacheDirectory)) {
    // A cache without its volume file (damaged by hand) is still a full, read-only FAT disk.
    kernel::MediumVolumeFacts facts;
    facts.fileSystemName = "FAT";
    facts_ = ReadImageVolumeFacts(cacheDirectory).value_or(facts);
}

WinError ImageMedium::DamageOf(const std::vector<std::string>& names) const {
    if (damaged_.empty()) return kernel::ERROR_SUCCESS;
    std::string path;
    for (const std::string& name : names) {
        path += (path.empty() ? "" : "/") + name;
        if (auto found = damaged_.find(path); found != damaged_.end()) return found->second;
    }
    return kernel::ERROR_SUCCESS;
}

std::vector<std::pair<std::string, std::string>> ImageMedium::StoredShortNames(
    const std::vector<std::string>& directoryNames) const {
    const auto found = shortNames_.find(JoinNames(directoryNames));
    return found != shortNames_.end() ? found->second : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace platform::diskimage
