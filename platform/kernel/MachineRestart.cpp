// The restart: WININIT.INI's renames carried out on the machine's drives.
#include "platform/kernel/MachineRestart.h"

#include "platform/kernel/ChangeObserver.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/PendingRenames.h"
#include "platform/kernel/System.h"
#include "platform/kernel/WriteSync.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {

namespace {

// rename(2) replaces the destination in one step, so that the name always holds the
// old file or the new one.
RestartAction Move(const std::string& destination, const std::string& source) {
    RestartAction action;
    action.operation = RestartOperation::Move;
    action.destination = destination;
    action.source = source;
    // The source has to exist, so a missing one ends here with its own error. The destination may
    // be absent and goes through ResolvePath, which reports that as EntryKind::Missing.
    auto from = ResolveExisting(source);
    if (!from) {
        action.error = from.Error();
        return action;
    }
    auto to = ResolvePath(destination);
    if (!to) {
        action.error = to.Error();
        return action;
    }
    // A rename takes a name out of one directory and puts one into another, so both sides must be
    // writable.
    if (from->writeProtected || to->writeProtected) {
        action.error = ERROR_WRITE_PROTECT;
        return action;
    }
    // Directories and links that lead out of the drives are never moved nor replaced.
    bool movable = from->kind == EntryKind::File;
    bool replaceable = to->kind == EntryKind::File || to->kind == EntryKind::Missing;
    if (!movable || !replaceable) {
        action.error = ERROR_ACCESS_DENIED;
        return action;
    }
    // Read from the resolution made before the rename, since afterwards the destination exists
    // either way. It stays set when RenameOver fails, and RestartActionText looks at it only on
    // success.
    action.replaced = to->Exists();
    action.error = RenameOver(*from, *to);
    return action;
}

RestartAction Delete(const std::string& source) {
    RestartAction action;
    action.operation = RestartOperation::Delete;
    action.source = source;
    auto entry = ResolveExisting(source);
    if (!entry) {
        action.error = entry.Error();
        return action;
    }
    if (entry->writeProtected) {
        action.error = ERROR_WRITE_PROTECT;
        return action;
    }
    if (entry->kind == EntryKind::Directory) {
        action.error = ERROR_ACCESS_DENIED;
        return action;
    }
    // A link goes itself, whether it leads inside the drives or out of them.
    NoteChange(*entry);
    // With flags 0 unlinkat removes a name that is not a directory and does not follow a link.
    if (::unlinkat(entry->DirectoryFd(), entry->name.c_str(), 0) != 0) {
        action.error = WinErrorFromErrno(errno);
        return action;
    }
    // Only after the unlink succeeded: the index drops the name and takes the directory's new
    // change time as its own, so a name dropped too early would hide a file that is still there.
    NoteNameRemoved(entry->DirectoryFd(), entry->name);
    NoteWrite(entry->DirectoryFd());
    return action;
}

}  // namespace

bool RestartResult::Succeeded() const {
    // True for an empty list, so a restart without WININIT.INI counts as succeeded.
    return std::all_of(actions.begin(), actions.end(), [](const RestartAction& action) { return action.Succeeded(); });
}

RestartResult RestartMachine() {
    RestartResult result;
    const std::string wininit = WininitPath();
    auto file = ResolvePath(wininit);
    // Other resolution errors do not count as missing; they go on to PendingRenames.
    bool missing = file ? !file->Exists() : file.Error() == ERROR_PATH_NOT_FOUND;
    if (missing) return result;

    auto renames = PendingRenames();
    // Returning here skips the final move, so an unreadable WININIT.INI keeps its name.
    if (!renames) {
        RestartAction action;
        action.operation = RestartOperation::Read;
        action.source = wininit;
        action.error = renames.Error();
        result.actions.push_back(action);
        return result;
    }
    // Paths are resolved when their line's turn comes, so after A is renamed to B a later line can
    // move B to C.
    for (const PendingRename& rename : *renames)
        result.actions.push_back(rename.IsDeletion() ? Delete(rename.source) : Move(rename.destination, rename.source));
    // Last, so that a kill during the loop leaves WININIT.INI for the next restart, where moves
    // already done fail on their missing source.
    result.actions.push_back(Move(GetWindowsDirectory() + "\\WININIT.BAK", wininit));
    return result;
}

std::string RestartActionText(const RestartAction& action) {
    auto quote = [](const std::string& path) { return "\"" + path + "\""; };
    const std::string error = " (error " + std::to_string(action.error) + ")";
    switch (action.operation) {
    case RestartOperation::Move:
        if (!action.Succeeded())
            return "cannot move " + quote(action.source) + " to " + quote(action.destination) + error;
        return (action.replaced ? "replaced " : "renamed ") + action.destination + " <- " + action.source;
    case RestartOperation::Delete:
        if (!action.Succeeded()) return "cannot delete " + quote(action.source) + error;
        return "deleted " + action.source;
    // A Read action is recorded only for a failure, so it has no success text.
    case RestartOperation::Read: break;
    }
    return "cannot read " + quote(action.source) + error;
}

}  // namespace platform::kernel
