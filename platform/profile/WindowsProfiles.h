// WIN.INI and SYSTEM.INI as a freshly installed Windows 95 has them.
#pragma once

namespace platform::profile {

// Writes each of the two files into the Windows directory of the current machine when
// it is missing; an existing file is never touched.
void CreateWindowsProfiles();

}  // namespace platform::profile
