// The base of the objects that copy one copy-list entry in slices, so that the copy run
// can give the message loop control between them.
#pragma once

#include "engine/Process.h"
#include "platform/kernel/DirectoryHandles.h"
#include "platform/kernel/PathResolution.h"

#include <cstdint>
#include <optional>
#include <string>

namespace install {

class CopyMethod : public engine::Process {
public:
    // Nonzero while more remains; 0 when the method has finished or failed.
    int Step() override = 0;
    // Opens what the method needs; false on failure, with errorId and errorArg set.
    virtual bool Init(const std::string& source, const std::string& destination) = 0;

    // The id of the last failure (22 to 25), 0 while there is none.
    std::int32_t errorId = 0;
    // Set when a new destination file has been opened; the run shows the names and clears it.
    bool newFile = false;
    // Set when a destination file is complete; the run counts and logs it and clears it.
    bool fileDone = false;
    // Byte counts are 64-bit: a 32-bit count times 100 overflows at 21 MB.
    std::int64_t fileSize = 0;
    // Bytes of the current destination that the run has not yet added to its total.
    std::int64_t bytesCopied = 0;
    std::string errorArg;
    std::string sourceName;
    std::string destName;
    // The source as the copy list's search resolved it, for methods that open it as it is;
    // none when the search did not resolve it alone (a wildcard).
    std::optional<platform::kernel::ResolvedPath> resolvedSource;
    // The directories the copy run holds, in which the destination is resolved; none
    // outside a run.
    platform::kernel::DirectoryHandles* directories = nullptr;

    // Writes the recorded failure to the log and ends the run with its message: a copy
    // that failed half-way is never taken for a finished one.
    void ReportFailure() const;

protected:
    // Records a failure for the run to report.
    void Fail(int id, const std::string& name) {
        errorId = id;
        errorArg = name;
    }
};

}  // namespace install
