// The restart of the machine: the pending renames of WININIT.INI carried out, as the
// system's start did, and WININIT.INI put aside as WININIT.BAK.
#pragma once

#include "platform/kernel/WinError.h"

#include <string>
#include <vector>

namespace platform::kernel {

enum class RestartOperation {
    Move,    // source renamed to destination, replacing it when it existed
    Delete,  // source deleted (a NUL= line)
    Read,    // WININIT.INI could not be read (source); nothing else was done
};

struct RestartAction {
    RestartOperation operation = RestartOperation::Move;
    std::string destination;  // Windows path as written; empty for Delete and Read
    std::string source;
    bool replaced = false;  // Move: the destination existed and was replaced
    WinError error = ERROR_SUCCESS;

    bool Succeeded() const { return error == ERROR_SUCCESS; }
};

struct RestartResult {
    // In the order carried out: one per [Rename] line, then the move of WININIT.INI
    // to WININIT.BAK. Empty when the machine had no WININIT.INI.
    std::vector<RestartAction> actions;

    bool Succeeded() const;
};

// Restarts the current machine. Each line is carried out by one rename or one deletion,
// so that a kill leaves every file old or new; a line that fails (its source missing,
// say) is reported and the next one goes on, as the system went on. WININIT.INI then
// becomes WININIT.BAK, replacing an older one, even when lines failed, as the system
// did: the failed lines stay readable there.
// Nothing is done outside the mounted drives: a path through a link that leads out of
// them fails with ERROR_ACCESS_DENIED, and so does a move from or onto such a link,
// since it would stand for reading or writing its target; a NUL line deletes such a
// link itself. A link inside the drives is renamed or deleted itself, never its target.
// The machine's programs no longer run at a restart, so neither files in use nor
// read-only attributes hold a line back; a host process that still holds the old file
// keeps its content.
RestartResult RestartMachine();

// One line for the action: "replaced DEST <- SOURCE", "renamed ...", "deleted SOURCE" when
// it was carried out, "cannot move "SOURCE" to "DEST" (error N)" and the like when not.
std::string RestartActionText(const RestartAction& action);

}  // namespace platform::kernel
