/*
 * Copies text values between mapped INI sections and their registry keys, in either direction.
 * Both directions begin with Mappings, which reads the mapping table from the registry on each
 * call and yields a file, a section, a root and a key path per usable entry. Each then compares
 * the two sides and sets what differs or is missing on the receiving side. Nothing is deleted, so
 * an entry found just on the receiving side stays there.
 */
#include "platform/registry/IniFileMapping.h"

#include "platform/profile/ProfileCache.h"
#include "platform/profile/ProfileFunctions.h"
#include "platform/registry/Registry.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry {

namespace {

using kernel::ERROR_MORE_DATA;
using kernel::ERROR_NO_MORE_ITEMS;
using kernel::ERROR_SUCCESS;

constexpr std::string_view kMappingKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\";
// Files that the table maps beyond these two are not looked at.
constexpr std::array<const char*, 2> kMappedFiles = {"win.ini", "system.ini"};

struct SectionMapping {
    std::string file;  // the INI file's Windows path
    std::string section;
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string path;
};

// A key held open for the length of one use.
class OpenKey {
public:
    // A failure is kept rather than thrown, so callers check Valid before they use Get. With
    // create, missing keys are made and the key is opened for writing; without it, the key is
    // opened for reading.
    OpenKey(HKEY root, std::string_view path, bool create) {
        DWORD disposition = 0;
        error_ = create ? RegCreateKeyEx(root, path, "", 0, KEY_ALL_ACCESS, &key_, &disposition)
                        : RegOpenKeyEx(root, path, 0, KEY_READ, &key_);
    }
    ~OpenKey() {
        if (error_ == ERROR_SUCCESS) (void)RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    bool Valid() const { return error_ == ERROR_SUCCESS; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = 0;
    WinError error_ = ERROR_SUCCESS;
};

// The text values of a key by name, in the order the key lists them.
std::vector<std::pair<std::string, std::string>> TextValues(HKEY key) {
    std::vector<std::pair<std::string, std::string>> values;
    std::string data(4096, '\0');
    for (DWORD index = 0;;) {
        char name[kMaxValueNameLength + 1];
        // Both lengths are set anew on each pass, because RegEnumValue overwrites them with the
        // lengths it found.
        DWORD nameLength = sizeof name;
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const WinError error =
            RegEnumValue(key, index, name, &nameLength, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        if (error == ERROR_NO_MORE_ITEMS) return values;
        // A value of 6000 bytes grows the buffer from 4096 to 6000, and the same index is read
        // again, as it has not moved yet. The size comparison prevents a retry that would not
        // enlarge the buffer.
        if (error == ERROR_MORE_DATA && size > data.size()) {
            data.resize(size);
            continue;
        }
        ++index;
        if (error != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        std::string text = data.substr(0, size);
        // The stored size normally counts the closing NUL: "abc" comes as 4 bytes and is cut to 3.
        // Data stored without one is kept whole.
        if (!text.empty() && text.back() == '\0') text.pop_back();
        values.emplace_back(std::string(name, nameLength), std::move(text));
    }
}

// "USR:path" and "SYS:path", after the flags "!", "#" and "@" that may come first; the
// default value (every other section) and key-by-key mappings are left to Wine.
std::optional<SectionMapping> MappingOf(const std::string& file, const std::string& section, std::string target) {
    // "#SYS:a" gives 1, and the flag is erased below. A target that is empty or holds nothing but
    // flags gives npos and no mapping.
    const std::size_t flags = target.find_first_not_of("!#@");
    if (section.empty() || flags == std::string::npos) return std::nullopt;
    target.erase(0, flags);
    SectionMapping mapping{profile::ProfilePath(file), section, HKEY_LOCAL_MACHINE, ""};
    if (target.starts_with("USR:")) {
        mapping.root = HKEY_CURRENT_USER;
        mapping.path = target.substr(4);
    } else if (target.starts_with("SYS:")) {
        // "SYS:Microsoft\A" becomes "Software\Microsoft\A" below HKEY_LOCAL_MACHINE, while a
        // "USR:" path is used as it stands.
        mapping.path = "Software\\" + target.substr(4);
    } else {
        return std::nullopt;
    }
    return mapping;
}

std::vector<SectionMapping> Mappings() {
    std::vector<SectionMapping> mappings;
    for (const char* file : kMappedFiles) {
        const OpenKey key(HKEY_LOCAL_MACHINE, std::string(kMappingKey) + file, false);
        // Without a table for the file there is nothing to map, and both directions pass over it.
        if (!key.Valid()) continue;
        for (auto& [section, target] : TextValues(key.Get()))
            if (auto mapping = MappingOf(file, section, target)) mappings.push_back(std::move(*mapping));
    }
    return mappings;
}

// Keys without "=" are left out, as they have no value to carry. An unreadable file gives no
// lines, just like a missing one.
std::map<std::string, std::string> SectionLines(const SectionMapping& mapping) {
    std::map<std::string, std::string> lines;
    profile::ReadProfile(mapping.file, [&](const profile::ProfileText& text) {
        for (const std::string& name : text.KeyNames(mapping.section))
            if (auto value = text.GetValue(mapping.section, name)) lines.emplace(name, *value);
    });
    return lines;
}

}  // namespace

std::size_t IniSectionsToRegistry() {
    std::size_t set = 0;
    for (const SectionMapping& mapping : Mappings()) {
        const std::map<std::string, std::string> lines = SectionLines(mapping);
        // Leaving before the key is opened with create keeps an empty or missing section from
        // creating an empty key.
        if (lines.empty()) continue;
        const OpenKey key(mapping.root, mapping.path, true);
        if (!key.Valid()) continue;
        std::map<std::string, std::string> values;
        for (auto& [name, data] : TextValues(key.Get())) values.emplace(std::move(name), std::move(data));
        for (const auto& [name, value] : lines) {
            const auto found = values.find(name);
            if (found != values.end() && found->second == value) continue;
            // The size includes the closing NUL, so "abc" is written as 4 bytes.
            if (RegSetValueEx(key.Get(), name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS)
                ++set;
        }
    }
    return set;
}

std::size_t RegistryToIniSections() {
    std::size_t set = 0;
    for (const SectionMapping& mapping : Mappings()) {
        const OpenKey key(mapping.root, mapping.path, false);
        if (!key.Valid()) continue;
        const auto values = TextValues(key.Get());
        if (values.empty()) continue;
        profile::ChangeProfile(mapping.file, [&](profile::ProfileText& text) {
            bool changed = false;
            for (const auto& [name, value] : values) {
                // The empty name is the key's default value, which has no name to write a line
                // under. A missing line gives none, which never equals a value.
                if (name.empty() || text.GetValue(mapping.section, name) == value) continue;
                // With x="a" in the file and the value "a" stored with its quotes, GetValue
                // returns a bare a and the two differ, yet SetValue finds the same bytes and
                // returns false, so nothing is counted.
                if (text.SetValue(mapping.section, name, value)) {
                    changed = true;
                    ++set;
                }
            }
            return changed;
        });
    }
    return set;
}

}  // namespace platform::registry
