#include "FifoFeeder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace install::test {

namespace {

// A prime period, so that a shifted or repeated block does not compare equal.
constexpr std::uint64_t kPeriod = 251;
constexpr std::size_t kChunk = 64 * 1024;

char PatternByte(std::uint64_t offset) { return static_cast<char>(offset % kPeriod); }

}  // namespace

FifoFeeder::FifoFeeder(const std::filesystem::path& path, std::chrono::milliseconds pause) : pause_(pause) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    // Read and write: the open does not wait for a reader, and the reader sees the end of
    // the file only when this end is closed.
    pipe_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(pipe_, 0) << path;
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    EXPECT_GE(wake_, 0);
    thread_ = std::thread([this] { Feed(); });
}

FifoFeeder::~FifoFeeder() {
    End();
    thread_.join();
    ::close(wake_);
}

void FifoFeeder::EndAt(std::uint64_t total) {
    endAt_.store(total);
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(wake_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
}

std::string FifoFeeder::Content(std::uint64_t size) {
    std::string content(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i) content[i] = PatternByte(i);
    return content;
}

void FifoFeeder::Feed() {
    // kChunk bytes from any offset within one period.
    std::vector<char> pattern(kChunk + kPeriod);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = PatternByte(i);
    auto nextWrite = std::chrono::steady_clock::now();
    while (pipe_ >= 0 && written_.load() < endAt_.load()) {
        // While paused only the wake-up counts; the pipe is looked at once writing is due.
        const auto now = std::chrono::steady_clock::now();
        const bool paused = now < nextWrite;
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(nextWrite - now);
        pollfd waits[] = {{wake_, POLLIN, 0}, {paused ? -1 : pipe_, POLLOUT, 0}};
        if (::poll(waits, 2, paused ? static_cast<int>(timeout.count()) : -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waits[0].revents & POLLIN) {
            std::uint64_t count = 0;
            if (::read(wake_, &count, sizeof count) < 0) break;
            continue;
        }
        if (!(waits[1].revents & POLLOUT)) continue;
        const std::uint64_t done = written_.load();
        const std::uint64_t end = endAt_.load();
        if (done >= end) break;
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - done));
        const ssize_t n = ::write(pipe_, pattern.data() + done % kPeriod, size);
        if (n > 0) {
            written_.store(done + static_cast<std::uint64_t>(n));
            nextWrite = std::chrono::steady_clock::now() + pause_;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    if (pipe_ >= 0) ::close(pipe_);
}

}  // namespace install::test
