// The commands about source disks: lzcopy, which adds a file of the Windows distribution
// disks to the copy list, and getvolname, which tells which disk is in a drive.
#pragma once

#include "engine/Command.h"

namespace install {

engine::CommandResult LzCopyCommand(engine::TokenPos position);
engine::CommandResult GetVolNameCommand(engine::TokenPos position);

}  // namespace install
