// A named pipe that a thread keeps full until stopped: a source whose copy never ends by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace platform::lz::test {

class FifoFeeder {
public:
    // Makes the pipe; nothing is written before Start.
    explicit FifoFeeder(std::filesystem::path path);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    // Writes prefix once, then body over and over. The feeder holds the pipe open for
    // reading as well, so that opening it for reading never waits and writing never
    // fails when the reader goes.
    void Start(std::string prefix, std::string body);
    void Stop();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform::lz::test
