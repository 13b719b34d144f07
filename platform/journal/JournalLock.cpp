/*
 * Takes an exclusive flock on the lock file in the journal's directory on construction and lets go
 * of it by closing the descriptor on destruction. The first attempt does not block, so the waiting
 * line is written only when the lock is already held. The wait then either polls, so that giveUp
 * can end it, or sleeps in the kernel.
 */
#include "platform/journal/JournalLock.h"

#include "platform/journal/JournalDatabase.h"
#include "platform/journal/JournalError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

// How often a wait that may be given up looks again.
constexpr auto kWaitStep = std::chrono::milliseconds(50);

}  // namespace

JournalLock::JournalLock(const fs::path& machineDirectory, std::ostream& messages, const std::string& waiting,
                         const std::function<bool()>& giveUp) {
    const fs::path directory = JournalDatabase::DirectoryOf(machineDirectory);
    std::error_code error;
    // A failure is not looked at here, since without the directory the open below fails and
    // reports it.
    fs::create_directories(directory, error);
    const fs::path file = directory / "lock";
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and holding
    // the lock on.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw JournalError("cannot open \"" + file.string() + "\": " + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EWOULDBLOCK) {
        messages << waiting << std::endl;
        int result;
        if (giveUp) {
            // A blocking flock would sleep through the request to end (the system restarts it).
            while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
                if (giveUp()) {
                    ::close(fd_);
                    throw JournalError("gave up waiting for another run on this machine to end");
                }
                std::this_thread::sleep_for(kWaitStep);
            }
        } else {
            while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {}
        }
        if (result == 0) return;
    }
    // Kept because close may overwrite errno before the message is built.
    const int saved = errno;
    ::close(fd_);
    throw JournalError("cannot lock \"" + file.string() + "\": " + std::strerror(saved));
}

JournalLock::~JournalLock() { ::close(fd_); }

}  // namespace platform::journal
