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
// A disk (a virtual one above all) holds what it is sent in its own cache until it is told
// to flush; flushing every so often lets it store the run's data while the run goes on,
// instead of all of it in the final sync. Small steps: while a flush lasts, a read of the
// run (a source file, a page of the program) may wait behind it, and the window with it.
constexpr off_t kFlushEvery = 8 * 1024 * 1024;

struct Waiting {
    int fd;
    off_t size;
};

class WritebackThread {
public:
    WritebackThread() : thread_([this] { Work(); }) { thread_.detach(); }

    void Add(int fd, off_t size) {
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.size() >= kMaxWaiting) {
                ::close(fd);
                return;
            }
            waiting_.push_back({fd, size});
        }
        wake_.notify_one();
    }

private:
    void Work() {
        for (;;) {
            Waiting file;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty(); });
                file = waiting_.front();
                waiting_.pop_front();
            }
            ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            startedSinceFlush_ += file.size;
            if (startedSinceFlush_ >= kFlushEvery) {
                // Waits for this file and flushes the disk's cache with everything before it.
                ::fdatasync(file.fd);
                startedSinceFlush_ = 0;
            }
            ::close(file.fd);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> waiting_;
    off_t startedSinceFlush_ = 0;  // only the helper thread touches it
    std::thread thread_;
};

}  // namespace

void StartWritebackSoon(int fd, off_t size) {
    // Never destroyed: the thread may still wait on it while the process ends.
    static WritebackThread* const writeback = new WritebackThread;
    const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (duplicate >= 0) writeback->Add(duplicate, size);
}

}  // namespace platform::kernel
