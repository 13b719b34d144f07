/*
 * Turns timer calls into gaps: each call takes a reading of the wall clock and the thread's
 * scheduler counters and subtracts the previous one. The constructor takes the first reading, Tick
 * updates the running report, and Report adds the percentile to a copy. Nothing here is locked, so
 * these calls belong on one thread.
 */
#include "bench/copy/LoopStallMonitor.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace {

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void KeepLonger(LoopGap& kept, const LoopGap& gap, double (*measure)(const LoopGap&)) {
    if (measure(gap) > measure(kept)) kept = gap;
}

double Wall(const LoopGap& gap) { return gap.wallMs; }
double Own(const LoopGap& gap) { return gap.OwnMs(); }

}  // namespace

// The thread-self path is resolved when it is opened, so the descriptor keeps reporting on the
// constructing thread.
LoopStallMonitor::LoopStallMonitor(std::chrono::milliseconds interval, PhaseProbe probe)
    : probe_(std::move(probe)), schedstatFd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {
    last_ = Now();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
}

LoopStallMonitor::~LoopStallMonitor() {
    if (schedstatFd_ >= 0) ::close(schedstatFd_);
}

void LoopStallMonitor::Stop() { timer_.stop(); }

LoopStallMonitor::Sample LoopStallMonitor::Now() const {
    Sample sample;
    sample.wall = std::chrono::steady_clock::now();
    char text[128];
    // Without schedstat (an old kernel) every gap counts as the program's own.
    if (schedstatFd_ < 0) return sample;
    // Reading at offset 0 gets fresh counters through the same descriptor on each call.
    const ssize_t n = ::pread(schedstatFd_, text, sizeof text - 1, 0);
    if (n <= 0) return sample;
    text[n] = '\0';
    unsigned long long cpu = 0, wait = 0;
    if (std::sscanf(text, "%llu %llu", &cpu, &wait) == 2) {
        sample.cpuNs = cpu;
        sample.runWaitNs = wait;
    }
    return sample;
}

void LoopStallMonitor::Tick() {
    const Sample now = Now();
    std::optional<std::string> phase = probe_();
    LoopGap gap;
    gap.wallMs = Milliseconds(now.wall - last_.wall);
    gap.cpuMs = double(now.cpuNs - last_.cpuNs) / 1e6;
    gap.runWaitMs = double(now.runWaitNs - last_.runWaitNs) / 1e6;
    // The gap is labelled with the previous call's answer, because that was the activity when it
    // began.
    gap.during = lastDuring_;

    KeepLonger(report_.runLongest, gap, Wall);
    if (phase || lastPhase_) {
        ++report_.phaseTicks;
        report_.phaseMs += gap.wallMs;
        phaseWalls_.push_back(gap.wallMs);
        KeepLonger(report_.phaseLongest, gap, Wall);
        KeepLonger(report_.phaseLongestOwn, gap, Own);
    }
    // Before the first call the program was starting; outside the phase the script runs.
    lastDuring_ = phase ? *phase : "script";
    lastPhase_ = std::move(phase);
    last_ = now;
}

StallReport LoopStallMonitor::Report() const {
    StallReport report = report_;
    if (!phaseWalls_.empty()) {
        std::vector<double> walls = phaseWalls_;
        // For 200 gaps the index is 198, the second largest; for a single gap it is 0.
        const std::size_t index = std::min(walls.size() - 1, walls.size() * 99 / 100);
        std::nth_element(walls.begin(), walls.begin() + std::ptrdiff_t(index), walls.end());
        report.phaseP99Ms = walls[index];
    }
    return report;
}

}  // namespace bench
