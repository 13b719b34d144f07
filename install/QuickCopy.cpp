#include "install/QuickCopy.h"

#include "engine/Diagnostics.h"
#include "install/PlainCopy.h"
#include "resources/ResourceIds.h"

namespace install {

using engine::CommandResult;
using engine::TokenPos;

int QuickCopy(const std::string& source, const std::string& destination) {
    PlainCopy copy;
    if (!copy.Init(source, destination)) {
        engine::LogPrint("QuickCopy: open failed on %s\n", {copy.errorArg});
        return 0;
    }
    while (copy.Step() != 0) {}
    // A copy that failed half-way left the old destination; it is reported, not logged
    // as copied.
    if (copy.errorId != 0) {
        copy.ReportFailure();
        return 1;
    }
    // Given up for a signal: the run ends now, and the old destination stays.
    if (!copy.fileDone) return 1;
    engine::LogPrint("Copied %s to %s (%s bytes)\n", {source, destination, std::to_string(copy.bytesCopied)});
    return 1;
}

CommandResult CopyFileCommand(TokenPos position) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    QuickCopy(position[0].text, position[1].text);
    return CommandResult::Next(position + 2);
}

}  // namespace install
