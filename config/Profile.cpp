/*
 * Gives keyed access to a profile by one of two routes. While a copy is loaded, reads and edits go
 * to that copy and reach the disk through Save. Otherwise each call goes straight to the system's
 * profile functions, with path_ as the file, or to the WIN.INI variants when path_ is empty. Load
 * picks the line format from the file extension, and modified_ tells Save whether there is work to
 * do.
 */
#include "config/Profile.h"

#include "config/CfgFile.h"
#include "config/IniFile.h"
#include "engine/Diagnostics.h"
#include "engine/NumberText.h"
#include "engine/Path.h"
#include "platform/kernel/CharCase.h"
#include "platform/profile/ProfileFunctions.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace config {

namespace kernel = platform::kernel;

namespace {

// The profile functions answer into a buffer; it grows until the answer is not cut.
template <typename Call>
std::string CallWithGrowingBuffer(std::uint32_t size, Call call) {
    // A cut answer has length size - 1, or size - 2 for a list of names, so anything that long is
    // asked for again. With 128 bytes, 125 characters are accepted and 126 lead to a second call
    // with 256. The starting size must be above 2.
    for (;;) {
        std::vector<char> buffer(size);
        const std::uint32_t length = call(buffer.data(), size);
        if (length < size - 2) return std::string(buffer.data(), length);
        size *= 2;
    }
}

// Base 0 goes to the engine's own conversion. Other bases are read in 64 bits and then clamped:
// "FFFFFFFF" in base 16 is 4294967295 and becomes 2147483647. Text without digits gives 0.
std::int32_t StrToLongInBase(const std::string& text, int base) {
    if (base == 0) return engine::StrToLong(text).value;
    const long long value = std::strtoll(text.c_str(), nullptr, base);
    // A long of the system has 32 bits: strtol saturates there.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string Profile::GetString(std::string_view section, std::optional<std::string_view> key,
                               std::string_view defaultValue) {
    if (!key) return std::string(defaultValue);
    if (file_) {
        std::string value;
        // None() marks a key that was not found, so a key that is present with an empty value
        // returns that empty value and not the default.
        if (file_->GetValue(section, *key, value) != file_->None()) return value;
        return std::string(defaultValue);
    }
    const std::string sectionText(section), keyText(*key), defaultText(defaultValue);
    return CallWithGrowingBuffer(128, [&](char* buffer, std::uint32_t size) {
        if (path_.empty()) {
            return platform::profile::GetProfileStringA(sectionText.c_str(), keyText.c_str(), defaultText.c_str(),
                                                        buffer, size);
        }
        return platform::profile::GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), defaultText.c_str(),
                                                           buffer, size, path_.c_str());
    });
}

std::int32_t Profile::GetNumber(std::string_view section, std::string_view key, std::int32_t defaultValue, int base) {
    // The empty default makes a missing key and an empty value look alike; both end in
    // defaultValue.
    const std::string text = GetString(section, key, "");
    if (text.empty()) return defaultValue;
    return StrToLongInBase(text, base);
}

std::vector<std::string> Profile::ListKeys(std::string_view section) {
    std::vector<std::string> keys;
    if (file_) {
        // The flag is set anew at each section line, so a later section of the same name adds its
        // keys too. Key lines before the first section are passed over.
        bool inside = false;
        for (auto position = file_->Head(); position != file_->None(); ++position) {
            if (file_->IsSectionLine(*position))
                inside = SameProfileName(file_->SectionNameOf(*position), section);
            else if (inside && file_->IsKeyLine(*position))
                keys.push_back(file_->KeyNameOf(*position));
        }
        return keys;
    }
    // A null key name asks the profile functions for the names of the section's keys, separated by
    // NULs, instead of a value.
    const std::string sectionText(section);
    const std::string list = CallWithGrowingBuffer(512, [&](char* buffer, std::uint32_t size) {
        if (path_.empty()) return platform::profile::GetProfileStringA(sectionText.c_str(), nullptr, "", buffer, size);
        return platform::profile::GetPrivateProfileStringA(sectionText.c_str(), nullptr, "", buffer, size,
                                                           path_.c_str());
    });
    for (std::size_t position = 0; position < list.size();) {
        const std::size_t end = list.find('\0', position);
        keys.push_back(list.substr(position, end - position));
        // Works whether or not the length counts the last NUL: "a\0b" ends through npos, "a\0b\0"
        // through end + 1 reaching the size.
        position = end == std::string::npos ? list.size() : end + 1;
    }
    return keys;
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    modified_ = true;
    if (file_) {
        // The edit stays in memory, so true says nothing yet about the disk; a write error shows
        // up in Save.
        file_->SetValue(section, key, value);
        return true;
    }
    const std::string sectionText(section), keyText(key), valueText(value);
    if (path_.empty())
        return platform::profile::WriteProfileStringA(sectionText.c_str(), keyText.c_str(), valueText.c_str());
    return platform::profile::WritePrivateProfileStringA(sectionText.c_str(), keyText.c_str(), valueText.c_str(),
                                                         path_.c_str());
}

void Profile::DeleteKey(std::string_view section, std::optional<std::string_view> key) {
    modified_ = true;
    if (file_) {
        file_->DeleteEntries(section, key);
        return;
    }
    const std::string sectionText(section), keyText(key.value_or(""));
    // The null pointer is what asks for the whole section to be deleted; an empty key name would
    // not mean the same. The null value below deletes a single key.
    const char* keyArgument = key ? keyText.c_str() : nullptr;
    if (path_.empty())
        platform::profile::WriteProfileStringA(sectionText.c_str(), keyArgument, nullptr);
    else
        platform::profile::WritePrivateProfileStringA(sectionText.c_str(), keyArgument, nullptr, path_.c_str());
}

void Profile::Load() {
    const bool cfg = kernel::EqualsIgnoreCase(engine::Path(path_).SelectParts("e"), "cfg");
    if (cfg)
        file_ = std::make_unique<CfgFile>();
    else
        file_ = std::make_unique<IniFile>(0, 0);
    // Replacing file_ has already dropped the previous copy, so the new one starts out unmodified
    // whatever was edited before.
    file_->Load(path_);
    modified_ = false;
}

void Profile::Save() {
    // Edits made without a loaded copy went straight to the profile functions, so there is nothing
    // to write for them.
    if (!file_ || !modified_) return;
    if (const kernel::WinError error = file_->Save(path_))
        engine::LogPrint("Unable to save profile %s (error %u)\n", {path_, error});
    modified_ = false;
}

}  // namespace config
