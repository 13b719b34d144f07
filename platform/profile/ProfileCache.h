// The profile last read or written, kept parsed with the identity of its file, so that the
// next call on the same unchanged file neither reads nor parses it again, as the system kept
// its profiles cached. An installation writes hundreds of keys into one file in a row.
#pragma once

#include "platform/profile/ProfileText.h"

#include <functional>
#include <string>

namespace platform::profile {

// Calls `read` with the profile of the file, an empty one when the file is missing. False,
// without the call, when the file exists but cannot be read.
bool ReadProfile(const std::string& windowsPath, const std::function<void(const ProfileText&)>& read);

// Calls `change` on the profile of the file and, when it reports a change, replaces the
// file with the result. False when the file cannot be read or replaced; it stays as it was.
bool ChangeProfile(const std::string& windowsPath, const std::function<bool(ProfileText&)>& change);

}  // namespace platform::profile
