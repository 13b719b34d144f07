// The media the screenshots show when none is given: a script holding the texts of the
// text dialogs and an installation information profile with components of both editions.
#pragma once

#include <filesystem>

namespace screenshots {

// Writes setup.dat and instinfo.ini into the directory, which must exist.
void WriteSampleMedia(const std::filesystem::path& directory);

}  // namespace screenshots
