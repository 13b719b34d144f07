// Puts back what one run of the journal changed: every entry of the drives as it was before
// the run (content, mode, times), the registry as it was, newest change first.
#pragma once

#include "platform/journal/JournalDatabase.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace platform::journal {

struct UndoRequest {
    // None: the newest run that is not undone.
    std::optional<RunId> run;
    // Undo a run with later runs on top, and entries someone changed after the run
    // (those are left as they are, each with a message).
    bool force = false;
};

// Writes one line per entry it refuses or fails to `messages` and a summary to `out`.
// Throws JournalError when the undo is refused as a whole (nothing is changed then).
// Returns whether every change of the run was put back. Every entry is reached below the
// machine's drives (or the machine directory) by handle, never through a link; the machine
// is opened as the current one unless it is that already. Waits (saying so on messages)
// while another undo or a run of the machine holds its journal.
bool UndoRun(const std::filesystem::path& machineDirectory, const UndoRequest& request, std::ostream& out,
             std::ostream& messages);

}  // namespace platform::journal
