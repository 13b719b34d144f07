// LZCopy on a worker thread, so that the window stays responsive while a big file expands.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform::lz {

class LzCopyJob {
public:
    // Starts LZCopy(source, destination) at once. The handles stay the caller's: it closes
    // them with LZClose once the job has finished (or been destroyed).
    LzCopyJob(int source, int destination);
    // An unfinished copy is stopped at its next chunk and waited for; its destination's
    // temporary file is discarded, so the destination stays as it was.
    ~LzCopyJob();
    LzCopyJob(const LzCopyJob&) = delete;
    LzCopyJob& operator=(const LzCopyJob&) = delete;

    // True when the copy has finished, waiting at most timeout for it.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Bytes written to the destination so far, for the progress bar.
    std::uint64_t BytesWritten() const { return bytesWritten_.load(std::memory_order_relaxed); }
    // LZCopy's result once WaitFor has returned true; 0 before.
    std::int32_t Result() const { return result_.load(); }

private:
    void Run(std::stop_token stop, int source, int destination);

    std::atomic<std::uint64_t> bytesWritten_{0};
    std::atomic<std::int32_t> result_{0};
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
    // Last: started when everything it uses exists, stopped and joined before that goes.
    std::jthread worker_;
};

}  // namespace platform::lz
