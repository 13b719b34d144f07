#include "engine/CommandMap.h"

#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace kernel = platform::kernel;

void CommandMap::Build(std::span<const CommandEntry> table) {
    handlers_.clear();
    for (const CommandEntry& entry : table) handlers_.emplace(std::string(entry.name), entry.handler);
}

CommandHandler CommandMap::Find(const std::string& lowerCaseName) const {
    const auto found = handlers_.find(lowerCaseName);
    return found == handlers_.end() ? nullptr : found->second;
}

CommandMap& Commands() {
    static CommandMap map;
    return map;
}

CommandResult Dispatch(TokenPos position) {
    if (position->kind != TK_WORD && position->kind != TK_STRING) {
        return CommandResult::Code(resources::IDS_UNRECOGNIZED_COMMAND);
    }
    const CommandHandler handler = Commands().Find(kernel::ToLowerAscii(position->text));
    if (handler == nullptr) return CommandResult::Code(resources::IDS_UNRECOGNIZED_COMMAND);
    return handler(position + 1);
}

}  // namespace engine
