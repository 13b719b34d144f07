#include "engine/CommandTable.h"

#include "engine/DiagnosticCommands.h"
#include "engine/Expression.h"
#include "engine/FlowCommands.h"
#include "engine/StringCommands.h"
#include "install/FileCommands.h"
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
    {"log", LogCommand},
    {"logfile", LogFileCommand},
    {"message", ui::MessageCommand},
    {"mkdir", install::MkdirCommand},
    {"parsepath", ParsePathCommand},
    {"qualify", QualifyCommand},
    {"rename", install::RenameCommand},
    {"return", ReturnCommand},
    {"searchenv", SearchEnvCommand},
    {"set", SetCommand},
    {"shortname", ShortNameCommand},
    {"strlwr", StrLwrCommand},
    {"strupr", StrUprCommand},
    {"title", ui::TitleCommand},
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommandTable; }

}  // namespace engine
