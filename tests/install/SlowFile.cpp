/*
 * Slows down the reads of one file by answering the kernel's fanotify permission events late. The
 * constructor writes the file, marks it and starts a thread in Answer, which takes events from
 * notify_, waits up to pause_ for each and then allows the read. Release sets release_ under
 * mutex_ and cuts the current wait and later ones short. The destructor releases first, then sets
 * stop_ and writes to wake_, so that a thread asleep in poll gets to see the flag.
 */
#include "SlowFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace install::test {

namespace {

// Permission events need a group of the content class; a group that only notifies cannot hold a
// read back.
int OpenNotify() { return ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE); }

}  // namespace

std::string SlowFile::Unavailable() {
    const int probe = OpenNotify();
    if (probe < 0)
        return std::string("no slow medium: fanotify's permission events need the right to administer the system (") +
               std::strerror(errno) + ")";
    ::close(probe);
    return "";
}

std::string SlowFile::Content(std::uint64_t size) {
    std::string content(size, '\0');
    // The letter changes every 4096 bytes: byte 4096 is the first 'b', and after 26 blocks, at
    // byte 106496, 'a' comes again.
    for (std::uint64_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + (i / 4096) % 26);
    return content;
}

SlowFile::SlowFile(const std::filesystem::path& path, std::uint64_t size, std::chrono::milliseconds pause)
    : pause_(pause) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the file is marked.
    std::ofstream(path, std::ios::binary) << Content(size);
    notify_ = OpenNotify();
    EXPECT_GE(notify_, 0) << std::strerror(errno);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    EXPECT_EQ(::fanotify_mark(notify_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()), 0)
        << std::strerror(errno);
    thread_ = std::thread([this] { Answer(); });
}

SlowFile::~SlowFile() {
    Release();
    stop_ = true;
    const std::uint64_t one = 1;
    // Nothing reads wake_, so it stays readable and no later poll blocks; the loop ends at its
    // test of stop_.
    EXPECT_EQ(::write(wake_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    thread_.join();
    // Closing the group lets every read still waiting through.
    ::close(notify_);
    ::close(wake_);
}

void SlowFile::Release() {
    const std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
}

void SlowFile::Answer() {
    pollfd waits[2] = {{notify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stop_) {
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if ((waits[0].revents & POLLIN) == 0) continue;
        alignas(fanotify_event_metadata) char buffer[4096];
        const ssize_t length = ::read(notify_, buffer, sizeof buffer);
        if (length <= 0) continue;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            {
                std::unique_lock lock(mutex_);
                // The predicate lets a wait that begins after Release return at once, since its
                // notification is already past.
                released_.wait_for(lock, pause_, [this] { return release_; });
            }
            const fanotify_response allow{event->fd, FAN_ALLOW};
            EXPECT_EQ(::write(notify_, &allow, sizeof allow), static_cast<ssize_t>(sizeof allow));
            // Each event brings an open descriptor of the file, which belongs to this process and
            // would leak if left open.
            if (event->fd >= 0) ::close(event->fd);
            ++reads_;
        }
    }
}

}  // namespace install::test
