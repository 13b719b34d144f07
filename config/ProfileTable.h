// The profiles of the run by name: the five built-in ones and those that scripts create.
#pragma once

#include "config/Profile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace config {

class ProfileTable {
public:
    // Names are compared exactly.
    Profile* Find(const std::string& name);
    // An existing profile, or a new owned one with the path "%".
    Profile& FindOrCreate(const std::string& name);

    // Start-up: enters "winini", "systemini", "mvxinstini", "driversini" and
    // "instinfoini", each with the path "%" and nothing loaded.
    void EnterBuiltIns();
    // Shut-down: deletes the profiles that scripts created; nothing is saved.
    void ReleaseOwned();

private:
    std::map<std::string, Profile*> profiles_;
    std::vector<std::unique_ptr<Profile>> owned_;
};

// The single table of the running engine.
ProfileTable& Profiles();

}  // namespace config
