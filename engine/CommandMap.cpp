#include "engine/CommandMap.h"

#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace kernel = platform::kernel;

std::size_t CommandMap::NameHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-cased bytes.
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(kernel::ToLowerAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool CommandMap::NameEqual::operator()(std::string_view a, std::string_view b) const {
    return kernel::EqualsIgnoreCase(a, b);
}

void CommandMap::Build(std::span<const CommandEntry> table) {
    handlers_.clear();
    for (const CommandEntry& entry : table) handlers_.emplace(std::string(entry.name), entry.handler);
}

CommandHandler CommandMap::Find(std::string_view name) const {
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? nullptr : found->second;
}

CommandMap& Commands() {
    static CommandMap map;
    return map;
}

namespace {

// Far more nested conditions than a line of a real script holds.
constexpr int kMaxDispatchDepth = 256;

}  // namespace

CommandResult Dispatch(TokenPos position) {
    if (position->kind != TK_WORD && position->kind != TK_STRING) {
        return CommandResult::Code(resources::IDS_UNRECOGNIZED_COMMAND);
    }
    const CommandHandler handler = Commands().Find(position->text);
    if (handler == nullptr) return CommandResult::Code(resources::IDS_UNRECOGNIZED_COMMAND);
    // Conditional prefixes dispatch the rest of their line: a line that %-variables blow up
    // into thousands of them must end as a script error, not by running out of stack.
    static int depth = 0;
    if (depth >= kMaxDispatchDepth) return CommandResult::Code(resources::IDS_STACK_OVERFLOW);
    ++depth;
    const CommandResult result = handler(position + 1);
    --depth;
    return result;
}

}  // namespace engine
