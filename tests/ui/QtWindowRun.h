// A script run in the Qt window inside the test process, as setup-engine runs it, with a
// user played by a timer, and every answer recorded.
#pragma once

#include "tests/support/EngineRun.h"

#include <filesystem>
#include <functional>

namespace ui::testing {

// Runs the media's script of `run` on its machine; `act` is called every 10 ms while the
// loop runs. Returns the application's exit code.
int RunInTheWindowRecording(const e2e::EngineRun& run, const std::filesystem::path& answers,
                            const std::function<void()>& act);

}  // namespace ui::testing
