// The Program Manager of the host, played as the Windows 95 shell played it: a group is a
// folder of C:\WINDOWS\Start Menu\Programs, an item a .lnk file in it.
#pragma once

#include "platform/shell/ProgmanCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

class ProgramManager {
public:
    // Carries out the commands of one execute string in order: CreateGroup, ShowGroup,
    // AddItem, DeleteItem, ReplaceItem, DeleteGroup, Reload, ExitProgman. A command that
    // is malformed or fails is skipped; the result has one line for each, saying why.
    std::vector<std::string> Execute(std::string_view commands);

private:
    using Arguments = std::vector<std::string>;

    // Empty when the command was carried out, else why not.
    std::string Run(const ProgmanCommand& command);
    std::string CreateGroup(const Arguments& arguments);
    std::string ShowGroup(const Arguments& arguments);
    std::string AddItem(const Arguments& arguments);
    std::string DeleteItem(const Arguments& arguments);
    std::string DeleteGroup(const Arguments& arguments);

    // The Windows path of the group that CreateGroup or ShowGroup made current, where
    // items go; it stays current from one conversation to the next. Empty: none.
    std::string currentGroup_;
};

}  // namespace platform::shell
