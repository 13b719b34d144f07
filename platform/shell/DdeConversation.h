// The client side of a DDE conversation: the host answers the service and topic
// "PROGMAN" with its Program Manager, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

class ProgramManager;

// Whether Program Manager answers conversations (the host option --no-progman turns it off).
void SetProgramManagerRunning(bool running);

class DdeConversation {
public:
    // DdeConnect: none when no server answers for the service and topic.
    static std::optional<DdeConversation> Connect(std::string_view service, std::string_view topic);

    // An XTYP_EXECUTE transaction; returns the server's reports of what it ignored.
    std::vector<std::string> Execute(std::string_view command);

private:
    explicit DdeConversation(ProgramManager& server) : server_(&server) {}
    ProgramManager* server_;
};

}  // namespace platform::shell
