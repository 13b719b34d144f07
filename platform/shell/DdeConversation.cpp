#include "platform/shell/DdeConversation.h"

#include "platform/kernel/CharCase.h"
#include "platform/shell/ProgramManager.h"

namespace platform::shell {

namespace {

bool& ProgramManagerRunning() {
    static bool running = true;
    return running;
}

// One Program Manager for the whole run, as the shell is one process: the group made
// current in one conversation is current in the next.
ProgramManager& Server() {
    static ProgramManager server;
    return server;
}

}  // namespace

void SetProgramManagerRunning(bool running) { ProgramManagerRunning() = running; }

std::optional<DdeConversation> DdeConversation::Connect(std::string_view service, std::string_view topic) {
    if (!ProgramManagerRunning() || !kernel::EqualsIgnoreCase(service, "PROGMAN") ||
        !kernel::EqualsIgnoreCase(topic, "PROGMAN"))
        return std::nullopt;
    return DdeConversation(Server());
}

std::vector<std::string> DdeConversation::Execute(std::string_view command) { return server_->Execute(command); }

}  // namespace platform::shell
