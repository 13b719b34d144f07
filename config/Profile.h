// A named handle on one profile file: read and written key by key through the profile
// functions, or loaded into memory, edited there and saved whole.
#pragma once

#include "config/SectionFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {

class Profile {
public:
    explicit Profile(std::string path = "%", bool owned = false) : path_(std::move(path)), owned_(owned) {}

    // The default when there is no key or the key is missing.
    std::string GetString(std::string_view section, std::optional<std::string_view> key, std::string_view defaultValue);
    // The value converted as strtol does in the base; the default when it is empty.
    std::int32_t GetNumber(std::string_view section, std::string_view key, std::int32_t defaultValue, int base);
    // The key names of every section of that name, in file order, duplicates included.
    std::vector<std::string> ListKeys(std::string_view section);
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Without a key the whole section goes.
    void DeleteKey(std::string_view section, std::optional<std::string_view> key);

    // Reads the file into memory (a missing file loads as an empty one); unsaved changes are lost.
    void Load();
    // Writes the loaded copy when it was changed. A failure leaves the file as it was
    // and is written to the log.
    void Save();
    void Unload() { file_.reset(); }

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool IsLoaded() const { return file_ != nullptr; }
    bool IsModified() const { return modified_; }
    bool IsOwned() const { return owned_; }
    SectionFile* File() { return file_.get(); }

private:
    std::string path_;
    std::unique_ptr<SectionFile> file_;
    bool modified_ = false;
    bool owned_;
};

}  // namespace config
