/*
 * Ties script command names to their handlers and manages the table of profiles the commands work
 * with. StartProfiles has to come before SetInstallationInfo, which looks up a profile and uses
 * the result unchecked.
 */
#include "config/ConfigCommands.h"

#include "config/LaunchCommands.h"
#include "config/ProfileCommands.h"
#include "config/ProfileTable.h"
#include "config/ProgramGroups.h"
#include "config/RegistryCommands.h"
#include "config/Shortcuts.h"
#include "config/WriteFileCommand.h"

namespace config {

namespace {

// The names are in alphabetical order; a new entry should keep to it.
constexpr engine::CommandEntry kConfigCommands[] = {
    {"inifile", IniFileCommand},
    {"inigetsection", IniGetSectionCommand},
    {"inigetvar", IniGetVarCommand},
    {"iniputvar", IniPutVarCommand},
    {"mkshortcut", MkShortcutCommand},
    {"progman", ProgmanCommand},
    {"regcreatekey", RegCreateKeyCommand},
    {"regdeletekey", RegDeleteKeyCommand},
    {"regdeletevalue", RegDeleteValueCommand},
    {"regkey", RegKeyCommand},
    {"regqueryvalue", RegQueryValueCommand},
    {"regsetdefault", RegSetDefaultCommand},
    {"regsetvalue", RegSetValueCommand},
    {"spawn", SpawnCommand},
    {"winexec", WinExecCommand},
    {"writefile", WriteFileCommand},
};

}  // namespace

// The span refers to a static table, so it stays valid for the whole run.
std::span<const engine::CommandEntry> ConfigCommands() { return kConfigCommands; }

void StartProfiles() {
    // The built-in profiles must be entered first, as the next line dereferences what Find
    // returns.
    Profiles().EnterBuiltIns();
    Profiles().Find("systemini")->SetPath("system.ini");
}

void SetInstallationInfo(const std::string& instInfoPath) { Profiles().Find("instinfoini")->SetPath(instInfoPath); }

void StopProfiles() { Profiles().ReleaseOwned(); }

}  // namespace config
