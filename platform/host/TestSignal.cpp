/*
 * Raises a signal in the engine itself when the moment named in the environment is reached.
 */
#include "platform/host/TestSignal.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

namespace platform::host {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 3> kNames = {
    {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}};

}  // namespace

void RaiseTestSignalAt(std::string_view moment) {
    const char* value = std::getenv("SETUP_TEST_SIGNAL");
    if (value == nullptr) return;
    const std::string_view wanted(value);
    const std::size_t at = wanted.find('@');
    // The moment must match exactly; a value without '@' does nothing, and neither does a signal
    // name outside kNames.
    if (at == std::string_view::npos || wanted.substr(at + 1) != moment) return;
    for (const auto& [name, signal] : kNames) {
        if (wanted.substr(0, at) == name) ::raise(signal);
    }
}

}  // namespace platform::host
