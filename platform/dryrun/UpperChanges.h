// What a dry run changed on the machine's drives that its journal does not hold (the work of
// the programs it started), found by comparing the overlay's upper layer with the machine.
#pragma once

#include "platform/journal/ChangePlan.h"

#include <filesystem>
#include <set>
#include <string>

namespace platform::dryrun {

struct UpperLayer {
    std::filesystem::path upper;
    // The machine below the overlay, held open.
    int lower = -1;
    // The machine directory with the overlay mounted over it.
    std::filesystem::path machine;
};

// Adds to the plan each entry below a drive of the machine (disk-image drives left out) that
// the upper layer created, replaced or deleted and whose host path is not in `journaled`;
// INI files with their lines.
void AddUpperChanges(journal::ChangePlan& plan, const UpperLayer& layer, const std::set<std::string>& journaled);

}  // namespace platform::dryrun
