// The map from command word to handler, built once from the command table, and Dispatch.
#pragma once

#include "engine/Command.h"

#include <span>
#include <string>
#include <unordered_map>

namespace engine {

class CommandMap {
public:
    void Build(std::span<const CommandEntry> table);
    CommandHandler Find(const std::string& lowerCaseName) const;

private:
    std::unordered_map<std::string, CommandHandler> handlers_;
};

// The command map of the running engine.
CommandMap& Commands();

// Runs the command named by the token at the position with the tokens after it.
CommandResult Dispatch(TokenPos position);

}  // namespace engine
