/*
 * Binds the name of each script command to the function that carries it out, in one constant array
 * handed out as a read-only span. The handlers come from several parts of the program: unqualified
 * ones belong to the engine, the others carry the namespace config, install, net or ui. Nothing is
 * registered at run time, so adding a command means declaring its handler in an included header
 * and adding a row here. Lookup and argument parsing happen elsewhere; a row holds just a name and
 * a function.
 */
#include "engine/CommandTable.h"

#include "config/LaunchCommands.h"
#include "config/ProfileCommands.h"
#include "config/ProgramGroups.h"
#include "config/RegistryCommands.h"
#include "config/Shortcuts.h"
#include "config/WriteFileCommand.h"
#include "engine/DiagnosticCommands.h"
#include "engine/Expression.h"
#include "engine/FlowCommands.h"
#include "engine/StringCommands.h"
#include "install/FileCommands.h"
#include "net/ProcessCommand.h"
#include "ui/DialogCommand.h"
#include "ui/MessageCommands.h"

namespace engine {

namespace {

// Names are lower case, unique and in ascending order, so regkey stands before regqueryvalue and
// rename before return. The unqualified rows are the same pairs as in kEngineCommands; a change to
// one of them belongs in both tables.
constexpr CommandEntry kCommandTable[] = {
    {"call", CallCommand},
    {"check", install::CheckCommand},
    {"debug", DebugCommand},
    {"delfile", install::DelFileCommand},
    {"deltree", install::DelTreeCommand},
    {"dialog", ui::DialogCommand},
    {"dumpvars", DumpVarsCommand},
    {"eval", EvalCommand},
    {"exit", ExitCommand},
    {"goto", GotoCommand},
    {"helpfile", ui::HelpFileCommand},
    {"if", IfCommand},
    {"ifeq", IfEqCommand},
    {"ifneq", IfNeqCommand},
    {"ifnpat", IfNpatCommand},
    {"ifpat", IfPatCommand},
    {"inifile", config::IniFileCommand},
    {"inigetsection", config::IniGetSectionCommand},
    {"inigetvar", config::IniGetVarCommand},
    {"iniputvar", config::IniPutVarCommand},
    {"log", LogCommand},
    {"logfile", LogFileCommand},
    {"message", ui::MessageCommand},
    {"mkdir", install::MkdirCommand},
    {"mkshortcut", config::MkShortcutCommand},
    {"parsepath", ParsePathCommand},
    {"process", net::ProcessCommand},
    {"progman", config::ProgmanCommand},
    {"qualify", QualifyCommand},
    {"regcreatekey", config::RegCreateKeyCommand},
    {"regdeletekey", config::RegDeleteKeyCommand},
    {"regdeletevalue", config::RegDeleteValueCommand},
    {"regkey", config::RegKeyCommand},
    {"regqueryvalue", config::RegQueryValueCommand},
    {"regsetdefault", config::RegSetDefaultCommand},
    {"regsetvalue", config::RegSetValueCommand},
    {"rename", install::RenameCommand},
    {"return", ReturnCommand},
    {"searchenv", SearchEnvCommand},
    {"set", SetCommand},
    {"shortname", ShortNameCommand},
    {"spawn", config::SpawnCommand},
    {"strlwr", StrLwrCommand},
    {"strupr", StrUprCommand},
    {"title", ui::TitleCommand},
    {"winexec", config::WinExecCommand},
    {"writefile", config::WriteFileCommand},
};

}  // namespace

// The span refers to the static array, so it stays valid for the whole run and copying it is
// cheap.
std::span<const CommandEntry> CommandTable() { return kCommandTable; }

}  // namespace engine
