// What a directory named as a machine holds before a run or a verb makes anything in it.
#pragma once

#include <filesystem>

namespace platform::kernel {

enum class MachineDirectory {
    Missing,  // nothing by that name
    Empty,    // an empty directory
    Machine,  // holds drive_c or dosdevices, as every machine and Wine prefix does
    Foreign,  // anything else: a file, or a directory of other things (a home, a source tree)
    Unknown,  // could not be looked at; opening the machine names the cause
};

MachineDirectory InspectMachineDirectory(const std::filesystem::path& directory);

}  // namespace platform::kernel
