// VerFindFileA: where a file to be installed should go, and where a copy of it already is.
#pragma once

#include <cstdint>

namespace platform::version {

// A file private to the application (no VFFF_ISSHAREDFILE) belongs in appDir, a shared
// one in the system directory. The existing copy is looked for in the destination
// first, then in appDir, the Windows directory (windowsDir, or the machine's when it
// is null or empty) and the system directory. curDir receives the directory of the
// copy found, or "" when there is none; destDir the destination. Result bits:
// VFF_CURNEDEST when the copy found is not in the destination, VFF_FILEINUSE when a
// process holds it open, VFF_BUFFTOOSMALL when a buffer could not take its text (the
// length then tells the size needed, as it always does).
std::uint32_t VerFindFileA(std::uint32_t flags, const char* fileName, const char* windowsDir, const char* appDir,
                           char* curDir, std::uint32_t* curDirLen, char* destDir, std::uint32_t* destDirLen);

}  // namespace platform::version
