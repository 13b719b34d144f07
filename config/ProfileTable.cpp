/*
 * Keeps the map from names to profiles. The map holds plain pointers: built-in profiles live in a
 * static array, those made by scripts in owned_. EnterBuiltIns has to run before scripts can find
 * the built-in names.
 */
#include "config/ProfileTable.h"

#include <array>

namespace config {

namespace {

constexpr std::array<const char*, 5> kBuiltInNames = {"winini", "systemini", "mvxinstini", "driversini", "instinfoini"};

// The built-in profiles exist for the whole life of the program, before and after any run.
std::array<Profile, kBuiltInNames.size()>& BuiltIns() {
    static std::array<Profile, kBuiltInNames.size()> builtIns;
    return builtIns;
}

}  // namespace

Profile* ProfileTable::Find(const std::string& name) {
    const auto found = profiles_.find(name);
    return found == profiles_.end() ? nullptr : found->second;
}

Profile& ProfileTable::FindOrCreate(const std::string& name) {
    if (Profile* profile = Find(name)) return *profile;
    owned_.push_back(std::make_unique<Profile>("%", true));
    profiles_[name] = owned_.back().get();
    return *owned_.back();
}

void ProfileTable::EnterBuiltIns() {
    for (std::size_t i = 0; i < kBuiltInNames.size(); ++i) {
        // Assigning in place keeps the addresses stable and drops any path or loaded copy left
        // from an earlier run.
        BuiltIns()[i] = Profile();
        profiles_[kBuiltInNames[i]] = &BuiltIns()[i];
    }
}

void ProfileTable::ReleaseOwned() {
    // The map entries go first, because the test reads the profiles that clear() then destroys.
    std::erase_if(profiles_, [](const auto& entry) { return entry.second->IsOwned(); });
    owned_.clear();
}

ProfileTable& Profiles() {
    static ProfileTable table;
    return table;
}

}  // namespace config
