// Measures how long the window's event loop goes without handling events: a fast Qt timer
// can only fire when the loop handles events, so the gaps between its calls are the stalls.
#pragma once

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// One gap between two timer calls, split by where the loop's thread spent it.
struct LoopGap {
    double wallMs = 0;
    // On a processor.
    double cpuMs = 0;
    // Ready, but waiting for a processor that other programs held: the machine's noise.
    double runWaitMs = 0;
    // What the program was doing when the gap began.
    std::string during;

    // Working, sleeping or blocked in I/O: the part the program itself is answerable for.
    double OwnMs() const { return wallMs - runWaitMs; }
};

struct StallReport {
    // Gaps that touch the watched phase (the copy run): one end inside it is enough, so
    // the work that starts or ends the phase counts.
    std::size_t phaseTicks = 0;
    double phaseMs = 0;
    LoopGap phaseLongest;
    LoopGap phaseLongestOwn;
    double phaseP99Ms = 0;
    // The whole run, start-up and window creation included.
    LoopGap runLongest;
};

class LoopStallMonitor {
public:
    // Says at every timer call whether the watched phase is going and, if so, what it is
    // busy with; none outside the phase.
    using PhaseProbe = std::function<std::optional<std::string>()>;

    // Must be created on the loop's thread, after the QApplication.
    LoopStallMonitor(std::chrono::milliseconds interval, PhaseProbe probe);
    ~LoopStallMonitor();
    LoopStallMonitor(const LoopStallMonitor&) = delete;
    LoopStallMonitor& operator=(const LoopStallMonitor&) = delete;

    void Stop();
    StallReport Report() const;

private:
    struct Sample {
        std::chrono::steady_clock::time_point wall;
        std::uint64_t cpuNs = 0;
        std::uint64_t runWaitNs = 0;
    };

    void Tick();
    Sample Now() const;

    PhaseProbe probe_;
    QTimer timer_;
    // The thread's /proc schedstat: time on a processor and time waiting for one.
    int schedstatFd_ = -1;
    Sample last_;
    std::optional<std::string> lastPhase_;
    std::string lastDuring_ = "start-up";
    std::vector<double> phaseWalls_;
    StallReport report_;
};

}  // namespace bench
