/*
 * Script commands that act on the file system, each reading its arguments from the token position.
 * A wrong argument type yields the syntax error code before anything is touched; otherwise the
 * result points past the arguments used. The commands mkdir, delfile and deltree share one helper
 * that places the path below DST, while rename and check do not apply DST.
 */
#include "install/FileCommands.h"

#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "platform/kernel/FileSystem.h"
#include "resources/ResourceIds.h"

#include <array>

namespace install {

using engine::CommandResult;
using engine::Path;
using engine::TokenPos;

namespace {

// The string at position as a path below the destination directory DST.
template <typename Operation>
CommandResult OnDestinationPath(TokenPos position, Operation operation) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    Path path(position->text);
    path.Qualify(engine::Variables().GetVarById(resources::IDS_DST_NAME));
    operation(path);
    return CommandResult::Next(position + 1);
}

}  // namespace

// The outcome of these commands is not reported; scripts ask with "check".
CommandResult MkdirCommand(TokenPos position) {
    return OnDestinationPath(position, [](Path& path) { path.MakeDirectories(true); });
}

CommandResult DelFileCommand(TokenPos position) {
    return OnDestinationPath(position, [](Path& path) { path.RemoveFile(); });
}

CommandResult DelTreeCommand(TokenPos position) {
    return OnDestinationPath(position, [](Path& path) { path.DeleteTree(); });
}

CommandResult RenameCommand(TokenPos position) {
    // The second token is looked at only when the first is a string.
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    (void)platform::kernel::MoveFile(position[0].text, position[1].text);  // not reported, as above
    return CommandResult::Next(position + 2);
}

CommandResult CheckCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    static constexpr std::array<const char*, 5> kWords = {"file", "dir", "nofile", "nodir", "badpath"};
    Path path(position[1].text);
    // The numeric value of PathStatus is the index, so the order of kWords must follow it: 3
    // stores "nodir". A value outside 0 to 4 makes at() throw.
    engine::Variables().SetVar(position[0].text, kWords.at(static_cast<std::size_t>(path.PathStatus())));
    return CommandResult::Next(position + 2);
}

}  // namespace install
