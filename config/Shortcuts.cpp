/*
 * Turns the tokens of one script command into a shell link file. The handler takes two required
 * strings, then up to three optional strings and a number, and passes them to MakeShortcut, which
 * sets the given fields and saves the link.
 */
#include "config/Shortcuts.h"

#include "engine/Diagnostics.h"
#include "platform/shell/ShellLink.h"
#include "resources/ResourceIds.h"

namespace config {

using engine::CommandResult;
using engine::TokenPos;

bool MakeShortcut(const std::string& target, const std::string& link, const std::optional<std::string>& arguments,
                  const std::optional<std::string>& workingDirectory, const std::optional<std::string>& description,
                  std::optional<std::int32_t> showCommand) {
    platform::shell::ShellLink shellLink;
    shellLink.SetPath(target);
    // A field that was not given is never set, so the link object's own initial value stands.
    if (arguments) shellLink.SetArguments(*arguments);
    if (workingDirectory) shellLink.SetWorkingDirectory(*workingDirectory);
    if (description) shellLink.SetDescription(*description);
    if (showCommand) shellLink.SetShowCmd(static_cast<std::uint32_t>(*showCommand));
    return shellLink.Save(link) == platform::kernel::ERROR_SUCCESS;
}

CommandResult MkShortcutCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string target = (position++)->text;
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string link = (position++)->text;
    // ARGUMENTS, WORKDIR and DESCRIPTION in order while strings follow; an empty one is not given.
    std::optional<std::string> optional[3];
    for (std::optional<std::string>& field : optional) {
        // Fields go by place, so a description alone needs two empty strings before it: "" ""
        // "text" fills only optional[2].
        if (!position->IsString()) break;
        if (!position->text.empty()) field = position->text;
        ++position;
    }
    std::optional<std::int32_t> showCommand;
    // The number may follow any count of strings, even none: after target and link, a 7 leaves all
    // three texts unset and showCommand at 7.
    if (position->IsNumber()) showCommand = (position++)->number;
    if (!MakeShortcut(target, link, optional[0], optional[1], optional[2], showCommand))
        engine::ScriptError(resources::IDS_MKSHORTCUT_FAILED, {target, link});
    return CommandResult::Next(position);
}

}  // namespace config
