/*
 * Keeps a deadline on a monotonic clock that is picked once at construction, so Start and Spent
 * compare readings of the same clock.
 */
#include "platform/gui/qt/IdleBudget.h"

#include <time.h>

namespace platform::gui {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

clockid_t ClockFor(std::int64_t lengthNs) {
    timespec tick{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &tick) == 0 && tick.tv_sec == 0 && tick.tv_nsec <= lengthNs)
        return CLOCK_MONOTONIC_COARSE;
    return CLOCK_MONOTONIC;
}

}  // namespace

IdleBudget::IdleBudget(std::chrono::milliseconds length)
    : lengthNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(length).count()) {
    // clock_ is declared before lengthNs_, so its initializer would run before the length is set.
    clock_ = ClockFor(lengthNs_);
}

void IdleBudget::Start() { deadlineNs_ = NowNs() + lengthNs_; }

std::int64_t IdleBudget::NowNs() const {
    timespec now{};
    clock_gettime(clock_, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace platform::gui
