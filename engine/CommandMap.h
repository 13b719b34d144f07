// The map from command word to handler, built once from the command table, and Dispatch.
#pragma once

#include "engine/Command.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class CommandMap {
public:
    void Build(std::span<const CommandEntry> table);
    // The handler of the word, whatever the case of its letters A to Z; none when unknown.
    CommandHandler Find(std::string_view name) const;

private:
    // Looking a word up folds its case on the fly: every command line looks one up, and
    // a lower-cased copy of each would cost an allocation for long words.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::unordered_map<std::string, CommandHandler, NameHash, NameEqual> handlers_;
};

// The command map of the running engine.
CommandMap& Commands();

// Runs the command named by the token at the position with the tokens after it.
CommandResult Dispatch(TokenPos position);

}  // namespace engine
