/*
 * Turns script commands into copy-list entries and then into a run. CopyListCommand takes its
 * entries from a profile section and CopyCommand one from two tokens; both append to the current
 * list with an expected size. DoCopiesCommand makes that list the engine's current process.
 */
#include "install/CopyListCommands.h"

#include "config/ProfileTable.h"
#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "install/CopyList.h"
#include "install/InstallInfo.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

namespace install {

using engine::CommandResult;
using engine::TokenPos;

CommandResult CopyListCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    config::Profile* profile = config::Profiles().Find(position[0].text);
    if (profile == nullptr) return CommandResult::Code(resources::IDS_PROFILE_NOT_NAMED);
    const std::string& section = position[1].text;
    const std::string dst = engine::Variables().GetVarById(resources::IDS_DST_NAME);
    for (const std::string& key : profile->ListKeys(section)) {
        // The literal text is lower-cased before the expansion, so variables keep their case.
        const std::string value = platform::kernel::CharLower(profile->GetString(section, key, ""));
        // Only the first comma splits: "bunch,c:\app\" gives the type "bunch" and the destination
        // "c:\app\". A value without a comma, or with a type other than the two below, is skipped
        // and the loop goes on.
        const std::size_t comma = value.find(',');
        if (comma == std::string::npos) continue;
        const std::string type = value.substr(0, comma);
        engine::Path dest(engine::Variables().ExpandVars(value.substr(comma + 1)));
        dest.Qualify(dst);
        std::unique_ptr<CopyEntry> entry;
        std::int64_t size = 0;
        if (type == "file") {
            entry = std::make_unique<CopyEntry>(CopyKind::PlainFile);
            size = InstallInfoNumber("files", key);
        } else if (type == "bunch") {
            entry = std::make_unique<CopyEntry>(CopyKind::BunchArchive);
            // An archive's size is looked up under its own key, a plain file's under "files".
            size = InstallInfoNumber(key, "totalsize");
        } else {
            continue;
        }
        entry->source = key;
        entry->destination = dest.Text();
        // Logged before the append, because the move leaves entry null.
        engine::LogPrint("Added %s -> %s to copy list\n", {entry->source, entry->destination});
        CurrentCopyList().Append(std::move(entry), size);
    }
    return CommandResult::Next(position + 2);
}

CommandResult CopyCommand(TokenPos position) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    auto entry = std::make_unique<CopyEntry>(CopyKind::PlainFile);
    entry->source = position[0].text;
    entry->destination = DestinationBelowDst(position[1].text);
    // copy completes a directory destination with the whole source text at once; the run
    // would add only the file name.
    if (engine::Path(entry->destination).EndsWithSeparator()) {
        engine::Path completed(entry->destination);
        completed.AppendComponent(entry->source);
        entry->destination = completed.Text();
    }
    // Read before the move as well: the lookup needs the entry's source.
    const std::int64_t size = InstallInfoNumber("files", entry->source);
    CurrentCopyList().Append(std::move(entry), size);
    return CommandResult::Next(position + 2);
}

CommandResult DoCopiesCommand(TokenPos position) {
    CopyList& list = CurrentCopyList();
    // Each word is tested once, in this order, so "noguage nodialog" takes both and ends with -1,
    // while after "nodialog" a following "noguage" is left for the next command.
    if (position->IsWord() && platform::kernel::EqualsIgnoreCase(position->text, "noguage")) {
        list.totalBytes = 0;
        ++position;
    }
    if (position->IsWord() && platform::kernel::EqualsIgnoreCase(position->text, "nodialog")) {
        list.totalBytes = -1;
        ++position;
    }
    if (!list.Empty()) {
        // Nothing is copied here: the files follow in later Step calls, whose loop stops once
        // currentProcess is no longer this list.
        engine::CurrentRun()->currentProcess = &list;
        list.BeginRun();
    }
    return CommandResult::Next(position);
}

}  // namespace install
