// OpenDestFile and the destination file it gives: new content that reaches its place
// whole or not at all, diverted to a temporary file and WININIT.INI when the target is in use.
#pragma once

#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/PathResolution.h"

#include <memory>
#include <optional>
#include <string>

namespace install {

class DestinationFile {
public:
    // temporaryPlace: where a diverted destination's temporary file was resolved.
    DestinationFile(platform::kernel::FileReplacement replacement, std::string destination, std::string temporary,
                    std::optional<platform::kernel::ResolvedPath> temporaryPlace = std::nullopt);

    // The new content, written through the handle operations.
    platform::kernel::File& Content() { return replacement_.Content(); }
    // Puts the content in place: over the destination, or, for a target in use, as the
    // temporary file that the next start of Windows moves over it (the [Rename] line of
    // WININIT.INI is written only now, so it never names a half-written file).
    platform::kernel::WinError Commit();

private:
    platform::kernel::FileReplacement replacement_;
    std::string destination_;
    std::string temporary_;
    std::optional<platform::kernel::ResolvedPath> temporaryPlace_;
};

// The destination opened for writing; none when it cannot be, or when it is in use and
// no temporary file beside it can be made.
std::unique_ptr<DestinationFile> OpenDestFile(const std::string& path);
// The same for a destination resolved before (path is its Windows form, for the log and
// WININIT.INI, where a name holding "=" is written in its 8.3 form).
std::unique_ptr<DestinationFile> OpenDestFile(const platform::kernel::ResolvedPath& resolved, const std::string& path);

}  // namespace install
