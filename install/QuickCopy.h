// QuickCopy and its command copyfile: one file copied at once, without the copy list,
// without progress and without asking for disks.
#pragma once

#include "engine/Command.h"

#include <string>

namespace install {

// 1 when source and destination could be opened, 0 otherwise.
int QuickCopy(const std::string& source, const std::string& destination);

engine::CommandResult CopyFileCommand(engine::TokenPos position);

}  // namespace install
