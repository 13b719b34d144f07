#include "platform/gui/Interrupt.h"

#include <atomic>

namespace platform::gui {

namespace {

// 0: no request. A lock-free atomic, so that a signal handler may set it.
std::atomic<int> pendingCode{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RequestInterrupt(int exitCode) noexcept {
    int none = 0;
    pendingCode.compare_exchange_strong(none, exitCode == 0 ? 1 : exitCode);
}

bool InterruptPending() noexcept { return pendingCode.load() != 0; }

std::optional<int> TakeInterrupt() noexcept {
    // The loop asks between every two idle calls: a plain load keeps the cache line shared.
    if (pendingCode.load(std::memory_order_relaxed) == 0) return std::nullopt;
    const int code = pendingCode.exchange(0);
    if (code == 0) return std::nullopt;
    return code;
}

}  // namespace platform::gui
