// VerInstallFileA: installs a file with a version check, replacing the installed copy in one step.
#pragma once

#include <cstdint>

namespace platform::version {

// Copies srcDir\srcFileName to a temporary file in destDir. Unless VIFF_FORCEINSTALL is
// given, compares its version resource with the installed copy (curDir\destFileName, or
// destDir\destFileName when curDir is empty or has none): a difference leaves the
// temporary file with VIF_TEMPFILE and VIF_MISMATCH plus VIF_SRCOLD, VIF_DIFFLANG or
// VIF_DIFFTYPE. Otherwise renames the temporary file over destDir\destFileName, so the
// destination is never seen half written, and deletes the copy in curDir when that is
// another directory, unless VIFF_DONTDELETEOLD. A destination that is read-only gives
// VIF_WRITEPROT, one that a process holds open VIF_FILEINUSE, both with VIF_TEMPFILE.
//
// tmpFile receives the full Windows path of the temporary file when VIF_TEMPFILE is set
// (the caller removes it or installs it later), else "". When the path does not fit,
// the temporary file is removed and VIF_BUFFTOOSMALL replaces VIF_TEMPFILE; *tmpFileLen
// then tells the size needed. The source is copied byte for byte.
std::uint32_t VerInstallFileA(std::uint32_t flags, const char* srcFileName, const char* destFileName,
                              const char* srcDir, const char* destDir, const char* curDir, char* tmpFile,
                              std::uint32_t* tmpFileLen);

}  // namespace platform::version
