#include "platform/kernel/Writeback.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {

namespace {

// Enough to keep the disk busy; more would only hold descriptors open.
constexpr std::size_t kMaxWaiting = 32;

class WritebackThread {
public:
    WritebackThread() : thread_([this] { Work(); }) { thread_.detach(); }

    void Add(int fd) {
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.size() >= kMaxWaiting) {
                ::close(fd);
                return;
            }
            waiting_.push_back(fd);
        }
        wake_.notify_one();
    }

private:
    void Work() {
        for (;;) {
            int fd;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty(); });
                fd = waiting_.front();
                waiting_.pop_front();
            }
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<int> waiting_;
    std::thread thread_;
};

}  // namespace

void StartWritebackSoon(int fd) {
    // Never destroyed: the thread may still wait on it while the process ends.
    static WritebackThread* const writeback = new WritebackThread;
    const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (duplicate >= 0) writeback->Add(duplicate);
}

}  // namespace platform::kernel
