// One script step: the next command line of the script, carried out.
#pragma once

namespace engine {

// Reads lines until one holds a command, runs it and reports its error. Always true.
bool RunStep();

}  // namespace engine
