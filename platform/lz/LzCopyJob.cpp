/*
 * Runs one Copier call on its own thread and publishes the outcome through result_ and finished_.
 * Progress flows through an atomic counter that the copy updates, while a stop request travels by
 * the thread's token.
 */
#include "platform/lz/LzCopyJob.h"

#include "platform/lz/Copier.h"
#include "platform/lz/LzExpand.h"

#include <system_error>

namespace platform::lz {

LzCopyJob::LzCopyJob(int source, int destination) {
    try {
        worker_ = std::jthread([this, source, destination](std::stop_token stop) { Run(stop, source, destination); });
    } catch (const std::system_error&) {
        // No thread to be had: the job ends at once, as LZCopy does without memory.
        result_ = LZERROR_GLOBALLOC;
        // No lock is needed, as no worker exists and the constructor has not returned.
        finished_ = true;
    }
}

LzCopyJob::~LzCopyJob() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

bool LzCopyJob::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return finishedChanged_.wait_for(lock, timeout, [this] { return finished_; });
}

void LzCopyJob::Run(std::stop_token stop, int source, int destination) {
    CopyControl control;
    control.stop = std::move(stop);
    control.bytesWritten = &bytesWritten_;
    const std::int32_t result = Copier::Run(source, destination, std::move(control));
    // Stored before finished_ is set, so whoever sees WaitFor return true reads the final result.
    result_ = result;
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedChanged_.notify_all();
}

}  // namespace platform::lz
