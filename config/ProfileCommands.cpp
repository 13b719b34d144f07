/*
 * Parses the profile commands of the script and passes them on to the named profile. Each command
 * checks token kinds, finds the profile in the shared table and returns the position after its
 * last argument. An unknown profile name is an error, except in inifile with a path, which creates
 * the profile.
 */
#include "config/ProfileCommands.h"

#include "config/ProfileTable.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

namespace config {

namespace kernel = platform::kernel;

using engine::CommandResult;
using engine::TokenPos;

namespace {

// Steps past the token only when it is a string, so an absent argument uses up nothing. The view
// points into the token's text and copies nothing.
std::optional<std::string_view> OptionalString(TokenPos& position) {
    if (!position->IsString()) return std::nullopt;
    return std::string_view((position++)->text);
}

}  // namespace

CommandResult IniFileCommand(TokenPos position) {
    if (!position->IsWord()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& name = (position++)->text;
    Profile* profile;
    if (position->IsString()) {
        profile = &Profiles().FindOrCreate(name);
        // Only the path changes: a copy already loaded stays, and a later save writes its changes
        // to the new path. Reading the new file takes a "load" after it.
        profile->SetPath((position++)->text);
    } else {
        profile = Profiles().Find(name);
        if (profile == nullptr) return CommandResult::Code(resources::IDS_PROFILE_NOT_NAMED);
    }
    // The actions run in order; an unknown word fails after the ones before it are done.
    for (; position->IsWord(); ++position) {
        const std::string action = kernel::ToLowerAscii(position->text);
        if (action == "load")
            profile->Load();
        else if (action == "save")
            profile->Save();
        else if (action == "unload")
            profile->Unload();
        else
            return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    return CommandResult::Next(position);
}

CommandResult IniPutVarCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& name = position[0].text;
    const std::string_view section = position[1].text;
    position += 2;
    const std::optional<std::string_view> key = OptionalString(position);
    // The number of strings selects the action: section, key and value write; section and key
    // delete the key; the section alone deletes the whole section. A value is looked for only
    // after a key.
    const std::optional<std::string_view> value = key ? OptionalString(position) : std::nullopt;
    Profile* profile = Profiles().Find(name);
    if (profile == nullptr) return CommandResult::Code(resources::IDS_PROFILE_NOT_NAMED);
    if (value)
        profile->WriteString(section, *key, *value);
    else
        profile->DeleteKey(section, key);
    return CommandResult::Next(position);
}

CommandResult IniGetVarCommand(TokenPos position) {
    // The variable that receives the value comes first, then the profile, section, key and
    // default. All five are required.
    if (!position[0].IsWord() || !position[1].IsWord() || !position[2].IsString() || !position[3].IsString() ||
        !position[4].IsString()) {
        return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    Profile* profile = Profiles().Find(position[1].text);
    if (profile == nullptr) return CommandResult::Code(resources::IDS_PROFILE_NOT_NAMED);
    engine::Variables().SetVar(position[0].text,
                               profile->GetString(position[2].text, position[3].text, position[4].text));
    return CommandResult::Next(position + 5);
}

CommandResult IniGetSectionCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    Profile* profile = Profiles().Find(position[0].text);
    if (profile == nullptr) return CommandResult::Code(resources::IDS_PROFILE_NOT_NAMED);
    const std::string& section = position[1].text;
    // Each key name becomes a variable name, overwriting a variable that has it already. Values
    // are looked up by name, so a key listed twice gets the same value both times. A section
    // without keys sets nothing and is no error.
    for (const std::string& key : profile->ListKeys(section))
        engine::Variables().SetVar(key, profile->GetString(section, key, ""));
    return CommandResult::Next(position + 2);
}

}  // namespace config
