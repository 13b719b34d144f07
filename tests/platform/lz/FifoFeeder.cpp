/*
 * Feeds a named pipe from a background thread. The constructor makes the pipe, Start opens it and
 * launches the writer, and Stop, which the destructor also runs, raises a flag and joins the
 * writer.
 */
#include "FifoFeeder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::lz::test {

FifoFeeder::FifoFeeder(std::filesystem::path path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0);
}

FifoFeeder::~FifoFeeder() { Stop(); }

void FifoFeeder::Start(std::string prefix, std::string body) {
    // Without O_NONBLOCK a write to a full pipe would sleep in the kernel, out of reach of stop_,
    // and Stop would hang in join.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
    thread_ = std::thread([this, prefix = std::move(prefix), body = std::move(body)] {
        const std::string* part = &prefix;
        std::size_t done = 0;
        while (!stop_) {
            if (done == part->size()) {
                part = &body;
                done = 0;
            }
            ssize_t n = ::write(fd_, part->data() + done, part->size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

void FifoFeeder::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // Closed after the join, so the thread cannot write to a closed descriptor.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::lz::test
