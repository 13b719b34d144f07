// The version of Windows that the machine reports, as the WINVERSION variable holds it.
#pragma once

namespace engine {

// Major version × 100 + minor version of Windows.
int WindowsVersion();

}  // namespace engine
