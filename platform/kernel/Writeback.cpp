#include "platform/kernel/Writeback.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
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
// run (a source file, a page of the program) waits behind it, and the window with it.
constexpr off_t kFlushEvery = 8 * 1024 * 1024;

// The bytes this process has had read from storage so far; none where the system does not
// count them.
std::optional<std::uint64_t> StorageReadBytes() {
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[512];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    const char* field = std::strstr(text, "\nread_bytes: ");
    if (field == nullptr) return std::nullopt;
    return std::strtoull(field + std::strlen("\nread_bytes: "), nullptr, 10);
}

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
                startedSinceFlush_ = 0;
                // Only while the run reads from memory, over this step and the one before:
                // when it reads its sources from a disk, each of its reads would wait behind
                // the flush, and the run is slower.
                const std::optional<std::uint64_t> readBytes = StorageReadBytes();
                const bool readNothing = readBytes && readBytes == lastReadBytes_;
                if (readNothing && readNothingBefore_) ::fdatasync(file.fd);
                readNothingBefore_ = readNothing;
                lastReadBytes_ = readBytes;
            }
            ::close(file.fd);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> waiting_;
    // Only the helper thread touches these.
    off_t startedSinceFlush_ = 0;
    std::optional<std::uint64_t> lastReadBytes_;
    bool readNothingBefore_ = false;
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
