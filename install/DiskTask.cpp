#include "install/DiskTask.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sched.h>

namespace install {

struct DiskTask::State {
    Work work;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::exception_ptr error;

    void Run() {
        std::exception_ptr thrown;
        try {
            work(stop);
        } catch (...) {
            thrown = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            error = thrown;
            finished = true;
        }
        finishedChanged.notify_all();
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
        wake_.notify_one();
    }

private:
    DiskThread() : thread_([this] { Work(); }) { thread_.detach(); }

    void Work() {
        // Disfavoured when it wakes, so that handing it a task does not take the processor
        // from the window's thread; its share of the processor stays the same.
        const sched_param normal{};
        (void)::sched_setscheduler(0, SCHED_BATCH, &normal);  // refused: it only preempts more often
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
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
    std::exception_ptr error;
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->finishedChanged.wait_for(lock, timeout, [this] { return state_->finished; })) return false;
        error = state_->error;
    }
    state_.reset();
    if (error) std::rethrow_exception(error);
    return true;
}

void DiskTask::Cancel() noexcept {
    if (state_ == nullptr) return;
    state_->stop = true;
    {
        std::unique_lock lock(state_->mutex);
        state_->finishedChanged.wait(lock, [this] { return state_->finished; });
    }
    state_.reset();
}

}  // namespace install
