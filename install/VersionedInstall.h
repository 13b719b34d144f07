// InstallVersioned and its command vercopy: files installed with a version comparison.
#pragma once

#include "engine/Command.h"

#include <cstdint>
#include <string>

namespace install {

// The status vercopy leaves in DIALOGSTATUS.
enum VersionedStatus : std::int32_t {
    VERSIONED_INSTALLED = 0,
    VERSIONED_IN_USE = 1,
    VERSIONED_TEMP_DELETED = 2,  // not installed; the temporary copy was deleted
    VERSIONED_SOURCE_OLDER = 3,
    VERSIONED_OUT_OF_SPACE = 4,
    // Not installed for another reason (write-protected, cannot create, read, rename or
    // delete, out of memory): never reported as installed.
    VERSIONED_FAILED = 5,
};

VersionedStatus InstallVersioned(std::uint32_t findFlags, std::uint32_t installFlags, const std::string& source,
                                 const std::string& destination);

engine::CommandResult VerCopyCommand(engine::TokenPos position);

}  // namespace install
