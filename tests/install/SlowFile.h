// A file on a slow medium, whose end the test decides: every read of it (read,
// copy_file_range) waits until the host lets it through, which a thread of the test does
// after a pause, through the host's permission events (fanotify, which needs the right to
// administer the system). A copy of it is certainly in the middle of the file until the test
// releases it, however fast the machine is.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace install::test {

class SlowFile {
public:
    // Why no file can be held here; empty when one can.
    static std::string Unavailable();

    // Writes the file (size bytes of Content) and holds each read of it for pause.
    SlowFile(const std::filesystem::path& path, std::uint64_t size, std::chrono::milliseconds pause);
    // Releases the reads and waits for the thread.
    ~SlowFile();
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;

    // From now on every read passes at once, the ones waiting too.
    void Release();
    // The reads let through so far.
    std::uint64_t Reads() const { return reads_.load(); }

    // The first size bytes of every slow file.
    static std::string Content(std::uint64_t size);

private:
    void Answer();

    std::chrono::milliseconds pause_;
    int notify_ = -1;
    int wake_ = -1;  // an eventfd that ends the thread's waits
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<std::uint64_t> reads_ = 0;
    std::thread thread_;
};

}  // namespace install::test
