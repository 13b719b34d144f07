#include "platform/profile/ProfileFunctions.h"

#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/System.h"
#include "platform/profile/ProfileText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::profile {

namespace {

constexpr const char* kWinIni = "WIN.INI";

// The file's profile; a missing file reads as an empty one, any other failure as none.
std::optional<ProfileText> LoadProfile(const std::string& windowsPath) {
    auto bytes = kernel::ReadFileBytes(windowsPath);
    if (bytes) return ProfileText(std::move(*bytes));
    if (bytes.Error() == kernel::ERROR_FILE_NOT_FOUND) return ProfileText();
    return std::nullopt;
}

std::uint32_t CopyValue(const std::string& value, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    const std::size_t count = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

std::uint32_t CopyList(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<std::uint32_t>(list.size());
    }
    // The list is cut, and still ends in two NULs.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string DefaultWithoutTrailingBlanks(const char* defaultValue) {
    std::string value = defaultValue != nullptr ? defaultValue : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

}  // namespace

std::string ProfilePath(const std::string& fileName) {
    const bool hasDirectory = fileName.find_first_of("\\/") != std::string::npos;
    const bool hasDrive = fileName.size() >= 2 && fileName[1] == ':' && kernel::IsAsciiLetter(fileName[0]);
    if (hasDirectory || hasDrive) return fileName;
    return kernel::GetWindowsDirectory() + "\\" + fileName;
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                       std::uint32_t size, const char* fileName) {
    const std::string path = ProfilePath(fileName != nullptr ? fileName : kWinIni);
    const ProfileText profile = LoadProfile(path).value_or(ProfileText());
    if (section == nullptr) return CopyList(profile.SectionNames(), buffer, size);
    if (key == nullptr) return CopyList(profile.KeyNames(section), buffer, size);
    return CopyValue(profile.GetValue(section, key).value_or(DefaultWithoutTrailingBlanks(defaultValue)), buffer, size);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
    // All three null only asks the system to write its cached profiles, which it never keeps.
    if (section == nullptr) return key == nullptr && value == nullptr;
    const std::string path = ProfilePath(fileName != nullptr ? fileName : kWinIni);
    std::optional<ProfileText> profile = LoadProfile(path);
    // A file that exists but cannot be read is never overwritten.
    if (!profile) return false;
    bool changed;
    if (key == nullptr)
        changed = profile->DeleteSection(section);
    else if (value == nullptr)
        changed = profile->DeleteKey(section, key);
    else
        changed = profile->SetValue(section, key, value);
    if (!changed) return true;
    return kernel::FileReplacement::Replace(path, profile->Bytes()) == kernel::ERROR_SUCCESS;
}

std::uint32_t GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                std::uint32_t size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, kWinIni);
}

bool WriteProfileStringA(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, kWinIni);
}

}  // namespace platform::profile
