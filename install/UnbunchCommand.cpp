/*
 * Turns an unbunch command into one copy list entry, with its expected size taken from the
 * installation information. Nothing is unpacked here.
 */
#include "install/UnbunchCommand.h"

#include "install/CopyList.h"
#include "install/InstallInfo.h"
#include "resources/ResourceIds.h"

namespace install {

using engine::CommandResult;
using engine::TokenPos;

CommandResult UnbunchCommand(TokenPos position) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    auto entry = std::make_unique<CopyEntry>(CopyKind::BunchArchive);
    entry->source = position[0].text;
    entry->destination = DestinationBelowDst(position[1].text);
    position += 2;
    // Takes strings up to the first token of another kind, which becomes the next command's start.
    // No strings leaves the list empty, meaning the whole archive.
    for (; position->IsString(); ++position) entry->members.push_back(position->text);
    // The archive's section in the installation information: "totalsize" for the whole,
    // one key per member.
    std::int64_t size = 0;
    if (entry->members.empty()) {
        size = InstallInfoNumber(entry->source, "totalsize");
    } else {
        for (const std::string& member : entry->members) size += InstallInfoNumber(entry->source, member);
    }
    // The size is summed beforehand because the entry is given away here.
    CurrentCopyList().Append(std::move(entry), size);
    return CommandResult::Next(position);
}

}  // namespace install
