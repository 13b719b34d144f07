#include "engine/CommandTable.h"

#include "config/ProfileCommands.h"
#include "config/RegistryCommands.h"
#include "config/WriteFileCommand.h"
#include "engine/DiagnosticCommands.h"
#include "engine/Expression.h"
#include "engine/FlowCommands.h"
#include "engine/StringCommands.h"
#include "install/FileCommands.h"
#include "net/ProcessCommand.h"
#include "ui/MessageCommands.h"

namespace engine {

namespace {

constexpr CommandEntry kCommandTable[] = {
    {"call", CallCommand},
    {"check", install::CheckCommand},
    {"debug", DebugCommand},
    {"delfile", install::DelFileCommand},
    {"deltree", install::DelTreeCommand},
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
    {"parsepath", ParsePathCommand},
    {"process", net::ProcessCommand},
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
    {"strlwr", StrLwrCommand},
    {"strupr", StrUprCommand},
    {"title", ui::TitleCommand},
    {"writefile", config::WriteFileCommand},
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommandTable; }

}  // namespace engine
