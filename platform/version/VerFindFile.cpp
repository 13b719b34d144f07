/*
 * Picks the destination from the shared-file flag, then probes up to four directories for an
 * existing copy of the name. The first hit decides the two bits about that copy, and both
 * directories go out through CopyToBuffer, whose failure adds a third bit.
 */
#include "platform/version/VerFindFile.h"

#include "platform/kernel/System.h"
#include "platform/version/OutputBuffer.h"
#include "platform/version/VersionFlags.h"
#include "platform/version/VersionPaths.h"

#include <string>

namespace platform::version {

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::uint32_t VerFindFileA(std::uint32_t flags, const char* fileName, const char* windowsDir, const char* appDir,
                           char* curDir, std::uint32_t* curDirLen, char* destDir, std::uint32_t* destDirLen) {
    const std::string name = Text(fileName);
    const std::string application = Text(appDir);
    const std::string windows =
        windowsDir != nullptr && *windowsDir != '\0' ? windowsDir : kernel::GetWindowsDirectory();
    const std::string system = kernel::GetSystemDirectory();
    const std::string destination = (flags & VFFF_ISSHAREDFILE) != 0 ? system : application;

    std::uint32_t result = 0;
    std::string current;
    if (!name.empty()) {
        // A copy in the destination is the one an installation replaces, so it wins over
        // copies elsewhere.
        for (const std::string& directory : {destination, application, windows, system}) {
            // A null appDir has become an empty string and is passed over here; for a shared file
            // the system directory is listed twice, which only repeats a failed probe.
            if (!directory.empty() && IsExistingFile(JoinPath(directory, name))) {
                current = directory;
                break;
            }
        }
    }
    if (!current.empty()) {
        if (!SameDirectory(current, destination)) result |= VFF_CURNEDEST;
        if (IsFileInUse(JoinPath(current, name))) result |= VFF_FILEINUSE;
    }

    // A text that does not fit ends nothing early, so one call reports both sizes needed.
    if (!CopyToBuffer(current, curDir, curDirLen)) result |= VFF_BUFFTOOSMALL;
    if (!CopyToBuffer(destination, destDir, destDirLen)) result |= VFF_BUFFTOOSMALL;
    return result;
}

}  // namespace platform::version
