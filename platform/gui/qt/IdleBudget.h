// How long the main loop's idle calls may follow one another before Qt gets its next pass
// over its event sources: a pass costs far more than a short script command.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace platform::gui {

class IdleBudget {
public:
    explicit IdleBudget(std::chrono::milliseconds length);

    // A new budget from now (after a pass that found nothing waiting).
    void Start();
    // Spent at once (after a pass that handled events, which may have caused more).
    void End() { deadlineNs_ = 0; }
    bool Spent() const { return NowNs() >= deadlineNs_; }

private:
    std::int64_t NowNs() const;

    // The kernel's coarse clock costs a few nanoseconds where the precise one costs tens
    // (as much as a short command). It is taken when its tick is no longer than the budget:
    // its readings lag by less than a tick, so a budget then ends at most one tick early
    // and never late.
    clockid_t clock_;
    std::int64_t lengthNs_;
    std::int64_t deadlineNs_ = 0;
};

}  // namespace platform::gui
