#include "install/SourceDiskCommands.h"

#include "config/Profile.h"
#include "engine/DiskQueries.h"
#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "install/CopyList.h"
#include "platform/kernel/FileFind.h"
#include "resources/ResourceIds.h"

namespace install {

using engine::CommandResult;
using engine::TokenPos;

namespace {

// The title of a Windows disk in a [disks] line of setup.inf: the text between the first
// two double quotes, as in ".,"Windows 95 Disk 6",disk6".
std::string WindowsDiskTitle(char diskId) {
    engine::Path setupInf(engine::Variables().GetVarById(resources::IDS_WINSYSDIR_NAME));
    setupInf.AppendComponent("setup.inf");
    config::Profile profile(setupInf.Text());
    const std::string value = profile.GetString("disks", std::string(1, diskId), "");
    const std::size_t open = value.find('"');
    const std::size_t close = open == std::string::npos ? open : value.find('"', open + 1);
    if (close == std::string::npos) return "Unknown Windows Disk";
    return value.substr(open + 1, close - open - 1);
}

}  // namespace

CommandResult LzCopyCommand(TokenPos position) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& named = position[0].text;
    if (named.size() < 3 || named[1] != ':') return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    auto entry = std::make_unique<WindowsDiskEntry>();
    entry->diskDescription = WindowsDiskTitle(named[0]);
    // The name the file has on the disk when it is stored compressed.
    entry->source = named.substr(2);
    entry->source.back() = '_';
    entry->destination = engine::Path(position[1].text).Text();
    CurrentCopyList().Append(std::move(entry), 0);
    return CommandResult::Next(position + 2);
}

CommandResult GetVolNameCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    engine::Path pattern(position[1].text);
    pattern.AppendComponent("*.lbl");
    platform::kernel::FindHandle search;
    platform::kernel::FindData found;
    std::string label;
    // A label file names the disk even where the volume label cannot be had (a copy of
    // the disk in a directory, a network share).
    if (search.FindFirst(pattern.Text(), found) == platform::kernel::ERROR_SUCCESS) {
        label = found.fileName.substr(0, found.fileName.find('.'));
    } else {
        label = engine::VolumeLabel(position[1].text).value_or("");
    }
    search.Close();
    engine::Variables().SetVar(position[0].text, label);
    return CommandResult::Next(position + 2);
}

}  // namespace install
