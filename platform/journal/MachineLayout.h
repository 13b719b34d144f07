// What of the machine directory a run changes before its journal starts: the drive links that
// --media and --drive write (dosdevices) and the disk images unpacked for them with the lists
// of the drives that hold them (disk-images). Looked at before the machine opens, so that the
// recorder journals what opening it changed, and undoing every run removes those too.
#pragma once

#include "platform/journal/JournalDatabase.h"
#include "platform/journal/Place.h"

#include <filesystem>
#include <map>
#include <string>

namespace platform::journal {

struct LayoutEntry {
    Place place;
    EntryState state;
    // The content of a file (a drive's list of images, a few lines).
    std::string content;
};

class MachineLayout {
public:
    // The entries as they are now; none for a machine directory that does not exist yet.
    static MachineLayout Of(const std::filesystem::path& machineDirectory);

    // By the place's text; the images' directory sorts before what it holds, and both before
    // the drive links, which is the order they are recorded in.
    std::map<std::string, LayoutEntry> entries;
};

}  // namespace platform::journal
