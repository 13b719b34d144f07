// Work of a copy method that may wait for the disk (reading and writing a file's data),
// done on a thread of its own: the window's thread only ever waits a bounded moment for
// it, so that its loop goes on however slow the disk is.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace install {

class DiskTask {
public:
    // The work looks at the flag between its chunks and stops when it is set.
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    DiskTask() = default;
    // Cancels: the work uses its owner's files, which must outlive it.
    ~DiskTask();
    DiskTask(const DiskTask&) = delete;
    DiskTask& operator=(const DiskTask&) = delete;

    // Hands the work to the disk thread (work still running is cancelled first). Without
    // a thread to be had the work is done here, at once.
    void Start(Work work);
    // Whether work has been started and not yet seen finished.
    bool Running() const { return state_ != nullptr; }
    // True when the work has finished, waiting at most timeout for it; everything the work
    // wrote is then visible here, and the task is no longer running. An exception that
    // ended the work is thrown here.
    bool Finished(std::chrono::milliseconds timeout);
    // Asks running work to stop and waits until it has; what it threw is dropped.
    void Cancel() noexcept;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace install
