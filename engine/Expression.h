// The postfix integer calculator of eval and if.
#pragma once

#include "engine/Command.h"

#include <string_view>

namespace engine {

// Evaluates the run of words and numbers from position (up to end, if given) into the
// variable; returns Next at the token that ended the expression.
CommandResult EvaluateInto(std::string_view variable, TokenPos position, TokenPos end);

CommandResult EvalCommand(TokenPos position);
CommandResult IfCommand(TokenPos position);

}  // namespace engine
