// A named pipe as a source file whose end the test decides: a thread keeps it filled with
// a known byte pattern until the test lets it end, so a copy run is certainly in the middle
// of that file until then, however fast the machine is.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

namespace install::test {

class FifoFeeder {
public:
    // Creates the pipe and starts feeding it; the pipe blocks the feeder, not the reader,
    // while nobody reads. With a pause the feeder rests after every write, as a slow medium
    // does, so that a reader cannot take much more than a chunk per pause.
    explicit FifoFeeder(const std::filesystem::path& path, std::chrono::milliseconds pause = {});
    // Ends the file where it is and waits for the feeder.
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    // The file ends once it holds total bytes, or at once when it holds more already. Only
    // after the reader has opened the pipe: opening a pipe that has no writer waits for ever.
    void EndAt(std::uint64_t total);
    // The file ends with what has been written so far.
    void End() { EndAt(0); }
    // The bytes written; final once the reader has seen the end of the file.
    std::uint64_t Written() const { return written_.load(); }

    // The first size bytes of every fed file.
    static std::string Content(std::uint64_t size);

private:
    void Feed();

    std::chrono::milliseconds pause_;
    int pipe_ = -1;
    int wake_ = -1;  // an eventfd that brings the feeder out of its waits when the end moves
    std::atomic<std::uint64_t> endAt_ = std::numeric_limits<std::uint64_t>::max();
    std::atomic<std::uint64_t> written_ = 0;
    std::thread thread_;
};

}  // namespace install::test
