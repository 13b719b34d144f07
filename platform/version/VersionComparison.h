// The version check of VerInstallFileA: what keeps a new file from replacing an installed one.
#pragma once

#include "platform/version/FileVersionInfo.h"

#include <cstdint>
#include <optional>

namespace platform::version {

// 0 when the new file may replace the installed one. Otherwise VIF_MISMATCH with the
// differences: VIF_SRCOLD for an older file version, VIF_DIFFLANG for another language
// or code page of the first translation, VIF_DIFFTYPE for another file type or subtype.
// A file without a version resource on either side cannot be compared and never stops
// the installation; the same holds for translations.
std::uint32_t CompareVersions(const std::optional<FileVersionInfo>& newFile,
                              const std::optional<FileVersionInfo>& installed);

}  // namespace platform::version
