// The request to end the process that came from outside it (a signal), for work on one file
// that may take long: copying a file's data looks at it between chunks and gives the file up,
// so that the run reaches its shut-down at once instead of after the whole file.
#pragma once

namespace platform::kernel {

// Safe in a signal handler and from any thread; the request stays until the process ends.
void RequestEnd() noexcept;
bool EndRequested() noexcept;

}  // namespace platform::kernel
