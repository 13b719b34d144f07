/*
 * Lists the commands that the engine namespace implements itself, as a constant table of names and
 * handlers without those of config, install, net and ui.
 */
#include "engine/EngineCommands.h"

#include "engine/DiagnosticCommands.h"
#include "engine/Expression.h"
#include "engine/FlowCommands.h"
#include "engine/StringCommands.h"

namespace engine {

namespace {

// Each pair also stands in kCommandTable, so a command added, renamed or removed here needs the
// same change there.
constexpr CommandEntry kEngineCommands[] = {
    {"call", CallCommand},
    {"debug", DebugCommand},
    {"dumpvars", DumpVarsCommand},
    {"eval", EvalCommand},
    {"exit", ExitCommand},
    {"goto", GotoCommand},
    {"if", IfCommand},
    {"ifeq", IfEqCommand},
    {"ifneq", IfNeqCommand},
    {"ifnpat", IfNpatCommand},
    {"ifpat", IfPatCommand},
    {"log", LogCommand},
    {"logfile", LogFileCommand},
    {"parsepath", ParsePathCommand},
    {"qualify", QualifyCommand},
    {"return", ReturnCommand},
    {"searchenv", SearchEnvCommand},
    {"set", SetCommand},
    {"shortname", ShortNameCommand},
    {"strlwr", StrLwrCommand},
    {"strupr", StrUprCommand},
};

}  // namespace

std::span<const CommandEntry> EngineCommands() { return kEngineCommands; }

}  // namespace engine
