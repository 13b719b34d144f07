// What the commands that add to the copy list read of the installation information profile
// and of DST.
#pragma once

#include <cstdint>
#include <string>

namespace install {

// The number under the key of "instinfoini" (0 when missing or empty), as the profile's
// base-0 conversion reads it.
std::int64_t InstallInfoNumber(const std::string& section, const std::string& key);
// An absolute directory as given, anything else appended to DST as a component: a drive
// letter with a relative path ("C:rel") is not special here.
std::string DestinationBelowDst(const std::string& text);

}  // namespace install
