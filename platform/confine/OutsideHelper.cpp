#include "platform/confine/OutsideHelper.h"

#include "platform/kernel/FileUse.h"

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::confine {

namespace {

enum Request : std::uint8_t { kHolders = 1, kFinish = 2 };

// One request in one datagram. The helper takes no path to act on from the run: what it
// finishes was fixed when it started.
struct Message {
    std::uint8_t request;
    std::uint8_t hasBelow;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t belowDevice;
    std::uint64_t belowInode;
    char path[PATH_MAX];
};

bool Holders(Message& message) {
    kernel::HolderQuery query;
    query.device = static_cast<dev_t>(message.device);
    query.inode = static_cast<ino_t>(message.inode);
    query.hasBelow = message.hasBelow != 0;
    query.belowDevice = static_cast<dev_t>(message.belowDevice);
    query.belowInode = static_cast<ino_t>(message.belowInode);
    message.path[PATH_MAX - 1] = '\0';
    query.canonicalPath = message.path;
    return kernel::ScanHolders(query);
}

[[noreturn]] void Serve(int socket, const std::function<void()>& finish) {
    // It holds nothing of the run's: no descriptor, no terminal, no ending signal but its
    // parent's death.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::dup2(socket, 3);
    ::close_range(4, ~0U, 0);
    Message message{};
    for (;;) {
        if (::recv(3, &message, sizeof message, 0) != static_cast<ssize_t>(sizeof message)) ::_exit(0);
        char answer = 0;
        if (message.request == kHolders) {
            answer = Holders(message) ? 1 : 0;
        } else if (message.request == kFinish && finish) {
            finish();
        }
        if (::send(3, &answer, 1, MSG_NOSIGNAL) != 1) ::_exit(0);
    }
}

class Helper {
public:
    explicit Helper(int socket) : socket_(socket) {}

    std::optional<bool> Ask(Message& message) {
        // The disk thread and the window's thread may ask at once.
        std::lock_guard lock(mutex_);
        char answer = 0;
        if (::send(socket_, &message, sizeof message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof message) ||
            ::recv(socket_, &answer, 1, 0) != 1)
            return std::nullopt;
        return answer != 0;
    }

private:
    int socket_;
    std::mutex mutex_;
};

Helper*& Current() {
    static Helper* helper = nullptr;
    return helper;
}

std::optional<bool> AskHolders(const kernel::HolderQuery& query) {
    if (query.canonicalPath.size() >= PATH_MAX) return std::nullopt;
    Message message{};
    message.request = kHolders;
    message.device = query.device;
    message.inode = query.inode;
    message.belowDevice = query.belowDevice;
    message.belowInode = query.belowInode;
    message.hasBelow = query.hasBelow ? 1 : 0;
    std::memcpy(message.path, query.canonicalPath.c_str(), query.canonicalPath.size() + 1);
    return Current()->Ask(message);
}

}  // namespace

void OutsideHelper::Start(std::function<void()> finish) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return;
    }
    if (child == 0) {
        ::close(sockets[0]);
        Serve(sockets[1], finish);
    }
    ::close(sockets[1]);
    // Lives as long as the process: the kernel may ask until the very end.
    Current() = new Helper(sockets[0]);
    kernel::SetHolderScan(AskHolders);
}

void OutsideHelper::Finish() {
    if (Current() == nullptr) return;
    Message message{};
    message.request = kFinish;
    (void)Current()->Ask(message);  // a helper that is gone leaves the directory to the next run
}

}  // namespace platform::confine
