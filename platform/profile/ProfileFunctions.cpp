/*
 * Turns a profile file name into a path and passes a callback to ReadProfile or ChangeProfile,
 * which run it on the parsed text of that file. A read callback picks a value or a list of names
 * and copies it, cut to fit, into the caller's buffer. A write callback edits the text and reports
 * whether it changed, which decides whether the file is replaced. The WIN.INI functions forward to
 * the private-profile ones.
 */
#include "platform/profile/ProfileFunctions.h"

#include "platform/kernel/PathResolution.h"
#include "platform/kernel/System.h"
#include "platform/profile/ProfileCache.h"
#include "platform/profile/ProfileText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::profile {

namespace {

constexpr const char* kWinIni = "WIN.INI";

std::uint32_t CopyValue(const std::string& value, char* buffer, std::uint32_t size) {
    // Size is unsigned, so without this return size - 1 would wrap around and the copy would run
    // past a buffer of no bytes.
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
    // Each name brings its own NUL and the list needs one more: "ab" and "c" make 5 characters,
    // fit a size of 6 and return 5.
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
    // The list has at least size characters here. With "ab" and "c" and a size of 4, "ab" and two
    // NULs are stored and 2 is returned; a longer name may be cut in its middle.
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

// "app.ini" goes to the Windows directory, while "C:app.ini" and "sub\app.ini" come back
// unchanged.
std::string ProfilePath(const std::string& fileName) {
    const bool hasDirectory = fileName.find_first_of("\\/") != std::string::npos;
    const bool hasDrive = fileName.size() >= 2 && fileName[1] == ':' && kernel::IsAsciiLetter(fileName[0]);
    if (hasDirectory || hasDrive) return fileName;
    return kernel::GetWindowsDirectory() + "\\" + fileName;
}

// The default also stands in for a key line without "=", because GetValue gives none for it.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                       std::uint32_t size, const char* fileName) {
    const std::string path = ProfilePath(fileName != nullptr ? fileName : kWinIni);
    std::uint32_t copied = 0;
    const auto copy = [&](const ProfileText& profile) {
        if (section == nullptr)
            copied = CopyList(profile.SectionNames(), buffer, size);
        else if (key == nullptr)
            copied = CopyList(profile.KeyNames(section), buffer, size);
        else
            copied = CopyValue(profile.GetValue(section, key).value_or(DefaultWithoutTrailingBlanks(defaultValue)),
                               buffer, size);
    };
    // A file that cannot be read reads as an empty one.
    if (!ReadProfile(path, copy)) copy(ProfileText());
    return copied;
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
    // All three null only asks the system to write its cached profiles, which it never keeps.
    if (section == nullptr) return key == nullptr && value == nullptr;
    const std::string path = ProfilePath(fileName != nullptr ? fileName : kWinIni);
    // A file that exists but cannot be read is never overwritten.
    return ChangeProfile(path, [&](ProfileText& profile) {
        // The key is tested before the value, so a null key deletes the section whatever the value
        // is. Deleting something missing reports no change, and the file is not rewritten.
        if (key == nullptr) return profile.DeleteSection(section);
        if (value == nullptr) return profile.DeleteKey(section, key);
        return profile.SetValue(section, key, value);
    });
}

std::uint32_t GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                std::uint32_t size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, kWinIni);
}

bool WriteProfileStringA(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, kWinIni);
}

}  // namespace platform::profile
