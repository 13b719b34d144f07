#include "platform/kernel/EndRequest.h"

#include <atomic>

namespace platform::kernel {

namespace {

// A lock-free atomic, so that a signal handler may set it.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestEnd() noexcept { requested.store(true, std::memory_order_relaxed); }

bool EndRequested() noexcept { return requested.load(std::memory_order_relaxed); }

}  // namespace platform::kernel
