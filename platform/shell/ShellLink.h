// The shell link object (IShellLinkA with its IPersistFile save): a link built up field
// by field and saved as a .lnk file of the machine.
#pragma once

#include "platform/kernel/WinError.h"
#include "platform/shell/LinkFile.h"

#include <cstdint>
#include <string>

namespace platform::shell {

class ShellLink {
public:
    void SetPath(std::string target) { target_ = std::move(target); }
    void SetArguments(std::string arguments) { data_.arguments = std::move(arguments); }
    void SetWorkingDirectory(std::string directory) { data_.workingDirectory = std::move(directory); }
    void SetDescription(std::string description) { data_.description = std::move(description); }
    void SetShowCmd(std::uint32_t showCommand) { data_.showCommand = showCommand; }
    void SetIconLocation(std::string path, std::int32_t index);
    // Virtual key in the low byte, modifier flags in the high byte.
    void SetHotkey(std::uint16_t hotKey) { data_.hotKey = hotKey; }

    // Writes the link in one step (temporary file, flush, rename). The target is made a
    // full path against the current directory and need not exist; what it is when it
    // exists goes into the link. Fails with the error of the target path (a network path
    // gives ERROR_BAD_NETPATH), ERROR_FILENAME_EXCED_RANGE for a link path of MAX_PATH
    // characters or more, ERROR_INVALID_PARAMETER for a string the format cannot hold,
    // or the error of writing the file (ERROR_PATH_NOT_FOUND for a missing directory).
    [[nodiscard]] kernel::WinError Save(const std::string& linkPath) const;

private:
    std::string target_;
    ShellLinkData data_;
};

}  // namespace platform::shell
