#include "install/DiskTask.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace install {

namespace {

// A flag that one thread raises and another waits for, kept in a futex word: raising it
// makes a system call only when a thread waits, and a wait is one call however it ends. A
// mutex with a condition variable takes twice the calls, which a copy run pays per file.
class Flag {
public:
    void Raise() {
        if (word_.exchange(kRaised, std::memory_order_release) == kWaitedFor)
            Futex(FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    }
    // By the one thread that waits for it, while it does not wait.
    void Lower() { word_.store(kLowered, std::memory_order_relaxed); }
    // True once raised; waits at most timeout for it, without one for ever.
    bool Wait(std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
        for (;;) {
            std::uint32_t state = word_.load(std::memory_order_acquire);
            if (state == kRaised) return true;
            if (state == kLowered && !word_.compare_exchange_weak(state, kWaitedFor, std::memory_order_acquire))
                continue;
            timespec left{};
            if (timeout) {
                const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
                if (rest.count() <= 0) return false;
                left.tv_sec = static_cast<time_t>(rest.count() / 1'000'000'000);
                left.tv_nsec = static_cast<long>(rest.count() % 1'000'000'000);
            }
            // Woken, timed out, interrupted or raised meanwhile: the word says which.
            Futex(FUTEX_WAIT_PRIVATE, kWaitedFor, timeout ? &left : nullptr);
        }
    }

private:
    static constexpr std::uint32_t kLowered = 0;
    static constexpr std::uint32_t kWaitedFor = 1;
    static constexpr std::uint32_t kRaised = 2;

    void Futex(int operation, std::uint32_t value, const timespec* timeout) {
        (void)::syscall(SYS_futex, &word_, operation, value, timeout, nullptr, 0);  // the word is looked at again
    }

    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
    std::atomic<std::uint32_t> word_{kLowered};
};

}  // namespace

struct DiskTask::State {
    Work work;
    std::atomic<bool> stop{false};
    Flag finished;
    // Written before finished is raised, read after it is seen.
    std::exception_ptr error;

    void Run() {
        try {
            work(stop);
        } catch (...) {
            error = std::current_exception();
        }
        finished.Raise();
    }
};

namespace {

// One thread for the process: a copy run's tasks come one after another, and starting a
// thread for each file would cost more than copying a small file does.
class DiskThread {
public:
    // None when no thread can be had.
    static DiskThread* Get() {
        // Never destroyed: the thread may still wait on it while the process ends.
        static DiskThread* const thread = []() -> DiskThread* {
            try {
                return new DiskThread;
            } catch (const std::system_error&) {
                return nullptr;
            }
        }();
        return thread;
    }

    void Add(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        jobsAdded_.Raise();
    }

private:
    DiskThread() : thread_([this] { Work(); }) { thread_.detach(); }

    void Work() {
        // Disfavoured when it wakes, so that handing it a task does not take the processor
        // from the window's thread; its share of the processor stays the same.
        const sched_param normal{};
        (void)::sched_setscheduler(0, SCHED_BATCH, &normal);  // refused: it only preempts more often
        for (;;) {
            // Lowered before the look, so that a job added after it raises the flag again.
            jobsAdded_.Lower();
            std::function<void()> job;
            {
                const std::lock_guard lock(mutex_);
                if (!jobs_.empty()) {
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
            }
            if (job)
                job();
            else
                jobsAdded_.Wait();
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    Flag jobsAdded_;
    // Last: started when everything it uses exists.
    std::thread thread_;
};

}  // namespace

DiskTask::~DiskTask() { Cancel(); }

void DiskTask::Start(Work work) {
    Cancel();
    state_ = std::make_shared<State>();
    state_->work = std::move(work);
    DiskThread* thread = DiskThread::Get();
    if (thread == nullptr) {
        state_->Run();
        return;
    }
    thread->Add([state = state_] { state->Run(); });
}

bool DiskTask::Finished(std::chrono::milliseconds timeout) {
    if (state_ == nullptr) return true;
    if (!state_->finished.Wait(timeout)) return false;
    const std::exception_ptr error = state_->error;
    state_.reset();
    if (error) std::rethrow_exception(error);
    return true;
}

void DiskTask::Cancel() noexcept {
    if (state_ == nullptr) return;
    state_->stop = true;
    state_->finished.Wait();
    state_.reset();
}

}  // namespace install
