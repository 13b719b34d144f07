// Points a symbolic link of the machine (a drive of dosdevices) at a target in one step.
#pragma once

#include <filesystem>
#include <string>

namespace platform::kernel {

// What the link points at, or empty when it is no link.
std::string LinkTarget(const std::filesystem::path& link);

// A new link made beside the old one is renamed over it, so the link is the old or the new
// one at every moment. Its name holds the process id: two engines opening one machine at
// once each place their own link instead of taking the other's from under it. Returns 0 or
// the errno of the failure.
int ReplaceLink(const std::filesystem::path& link, const std::filesystem::path& target);

}  // namespace platform::kernel
