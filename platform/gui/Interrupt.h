// Requests to end the run that come from outside the loop, such as a signal: the loop
// posts the quit message with the request's code, so the run still ends through the
// application's shut-down.
#pragma once

#include <optional>

namespace platform::gui {

// Safe in a signal handler and from any thread; the first request wins.
void RequestInterrupt(int exitCode) noexcept;
// Whether a request waits, for long work that should give the loop control back early.
bool InterruptPending() noexcept;
// The code of a pending request, taken once; none when there is none.
std::optional<int> TakeInterrupt() noexcept;

}  // namespace platform::gui
