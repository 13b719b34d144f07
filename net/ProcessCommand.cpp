#include "net/ProcessCommand.h"

#include "engine/Process.h"
#include "engine/RunState.h"
#include "net/NdiRegister.h"
#include "net/Sniff.h"
#include "resources/ResourceIds.h"

namespace net {

// A static library gives a program only the objects it refers to; naming the records of
// this library's process classes here puts them, and their registration, into every
// program that has the process command.
extern const platform::gui::RuntimeClass* const kProcessClasses[];
const platform::gui::RuntimeClass* const kProcessClasses[] = {&Sniff::classSniff, &NdiRegister::classNdiRegister};

engine::CommandResult ProcessCommand(engine::TokenPos position) {
    if (!position->IsString()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const platform::gui::RuntimeClass* record = platform::gui::FindCreatableClass(position->text);
    if (record == nullptr || !record->IsDerivedFrom(engine::Process::classProcess))
        return engine::CommandResult::Code(resources::IDS_CLASS_NOT_FOUND);
    auto* process = static_cast<engine::Process*>(record->CreateObject());
    const engine::CommandResult result = process->Start(position + 1);
    if (!result.IsNext()) {
        delete process;
        return result;
    }
    // The process deletes itself when its work is done.
    engine::CurrentRun()->currentProcess = process;
    return result;
}

}  // namespace net
