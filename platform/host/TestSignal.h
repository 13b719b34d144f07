// A signal at a named moment of the run, for the tests of the engine's endings: with
// SETUP_TEST_SIGNAL=SIGTERM@closing in its environment the engine sends itself SIGTERM when
// it reaches the moment "closing", every time, where a signal sent from outside lands only
// somewhere near it. Nothing happens without the variable.
#pragma once

#include <string_view>

namespace platform::host {

// The moments: "start" (first thing in main), "journal-lock" (before the journal's lock is
// taken), "closing" (the run has shut down; before the closing sync), "restart" (before the
// machine's pending renames), "journal" (before the journal's record ends) and "end" (the
// host gone, before the exit code is given).
void RaiseTestSignalAt(std::string_view moment);

}  // namespace platform::host
