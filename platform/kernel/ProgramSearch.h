// The program that a name or a command line denotes, looked up as CreateProcessA does.
#pragma once

#include "platform/kernel/PathResolution.h"
#include "platform/kernel/WinError.h"

#include <string>
#include <string_view>

namespace platform::kernel {

// The Windows path of the program a name denotes: ".exe" added when the last component
// has no extension; a name with a directory taken as it is, else searched in the
// program's own directory, the current directory, the system directory, the Windows
// directory and the directories of PATH. Only files count.
[[nodiscard]] Result<std::string> FindProgram(const std::string& name);
// The same, resolved on the host; a name with a directory that is no file gives
// ERROR_ACCESS_DENIED.
[[nodiscard]] Result<ResolvedPath> LocateProgram(const std::string& name);

struct LocatedCommand {
    ResolvedPath program;
    std::string arguments;
};

// The program of a command line and the text of its arguments: the first of the line's
// candidate names that is found; else the error of the first name tried.
[[nodiscard]] Result<LocatedCommand> LocateCommand(std::string_view line);

}  // namespace platform::kernel
