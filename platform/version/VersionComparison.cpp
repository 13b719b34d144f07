/*
 * Weighs two version records against each other and gathers the differences as bits, so several
 * can be reported at once: an older file with another language returns VIF_SRCOLD, VIF_DIFFLANG
 * and VIF_MISMATCH together.
 */
#include "platform/version/VersionComparison.h"

#include "platform/version/VersionFlags.h"

namespace platform::version {

std::uint32_t CompareVersions(const std::optional<FileVersionInfo>& newFile,
                              const std::optional<FileVersionInfo>& installed) {
    if (!newFile || !installed) return 0;
    std::uint32_t result = 0;
    // The comparison is strict, so reinstalling an equal version is not stopped here.
    if (newFile->FileVersion() < installed->FileVersion()) result |= VIF_SRCOLD;
    if (newFile->hasTranslation && installed->hasTranslation &&
        (newFile->language != installed->language || newFile->codePage != installed->codePage)) {
        result |= VIF_DIFFLANG;
    }
    if (newFile->fileType != installed->fileType || newFile->fileSubtype != installed->fileSubtype)
        result |= VIF_DIFFTYPE;
    // Every one of these can be overridden with VIFF_FORCEINSTALL; the mismatch bit says so.
    if (result != 0) result |= VIF_MISMATCH;
    return result;
}

}  // namespace platform::version
