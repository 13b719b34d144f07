// The renames that wait in WININIT.INI's [Rename] section for the next restart of the machine.
#pragma once

#include "platform/kernel/WinError.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

// One line destination=source, both Windows paths as the file writes them.
struct PendingRename {
    std::string destination;
    std::string source;

    // The destination NUL (any case) asks for the source to be deleted.
    bool IsDeletion() const;
    bool operator==(const PendingRename&) const = default;
};

// C:\WINDOWS\WININIT.INI, the file the system reads at its start.
std::string WininitPath();

// The [Rename] lines of an INI text in file order. The section is read line by line
// rather than by key, because a key repeats whenever several files wait for deletion
// (NUL=...). Every section of that name counts; comments, blank lines and lines
// without "=" or without a key are passed over; blanks around key and value are dropped.
std::vector<PendingRename> ParsePendingRenames(std::string_view text);

// The pending renames of the current machine; none when WININIT.INI is missing.
[[nodiscard]] Result<std::vector<PendingRename>> PendingRenames();

}  // namespace platform::kernel
