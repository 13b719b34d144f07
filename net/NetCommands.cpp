/*
 * Exposes a constant table that ties the script command "process" to its handler, ProcessCommand.
 */
#include "net/NetCommands.h"

#include "net/ProcessCommand.h"

namespace net {

namespace {

constexpr engine::CommandEntry kNetCommands[] = {
    {"process", ProcessCommand},
};

}  // namespace

std::span<const engine::CommandEntry> NetCommands() { return kNetCommands; }

}  // namespace net
