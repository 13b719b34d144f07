// What a run of setup-engine or a verb of setup-machine may reach, built from its settings
// and the host around it: the policy of the confinement in one place.
#pragma once

#include "platform/confine/Confinement.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform::confine {

// The parts of the host a run needs beside its own files, as the environment names them.
struct HostSurroundings {
    std::filesystem::path home;
    std::filesystem::path runtimeDirectory;  // $XDG_RUNTIME_DIR
    std::filesystem::path xauthority;        // $XAUTHORITY, else ~/.Xauthority
    std::string display;                     // $DISPLAY
    std::vector<std::filesystem::path> terminals;
    unsigned uid = 0;

    // From the environment and the terminals of standard input, output and error.
    static HostSurroundings Current();
};

struct RunSettings {
    std::filesystem::path machine;
    // The temporary directory of the run (a dry run's view), where there is one.
    std::filesystem::path temporary;
    // The media, the other drives and their disk images: read only.
    std::vector<std::filesystem::path> readable;
    // Files the command line names for output (--record).
    std::vector<std::filesystem::path> outputFiles;
    // --allow-write=DIR.
    std::vector<std::filesystem::path> allowWrite;
    // Windows programs run by Wine, whose server keeps its sockets in /tmp/.wine-<uid>.
    bool wine = false;
    // The run may show its window on the display.
    bool window = false;
};

// The TCP port of an X display on the network ("host:1" is 6001); 0 for a local display.
std::uint16_t DisplayPort(const std::string& display);

// Wine's server directory for a user, which Wine makes in /tmp.
std::filesystem::path WineServerDirectory(unsigned uid);

Confinement RunConfinement(const RunSettings& settings, const HostSurroundings& host);

// The roots of a machine's drives (its dosdevices links), leaving out a drive of the whole
// host (Wine's z: -> /).
std::vector<std::filesystem::path> DrivesOf(const std::filesystem::path& machine);

// setup-machine: writes beneath the machine and to its output files; reads the machine's
// drives, the files it is given and the system.
Confinement MachineToolConfinement(const std::filesystem::path& machine,
                                   const std::vector<std::filesystem::path>& readable,
                                   const std::vector<std::filesystem::path>& outputFiles, const HostSurroundings& host);

}  // namespace platform::confine
