// CreateFileA dispositions, handle operations and the sharing violation of files in use.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/PathResolution.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using FileTest = MachineFixture;

// A child process that holds a host file open (or only mapped) until it is released.
class Holder {
public:
    // Returns only after the child has reported over the ready pipe, so the file is in use by the
    // time the caller goes on. The child then blocks on the release pipe, and a path that cannot
    // be opened or mapped fails the expectation below.
    Holder(const fs::path& path, bool mapOnly) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        // The child makes only plain system calls and leaves through _exit, so it runs none of the
        // test program's exit handlers and does not write out its buffered output a second time.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int fd = ::open(path.c_str(), O_RDONLY);
            void* map = nullptr;
            if (fd >= 0 && mapOnly) {
                // A mapping outlives its descriptor. With the descriptor closed, the mapping is
                // the child's only use of the file, which a search through open descriptors alone
                // would miss.
                map = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0);
                ::close(fd);
            }
            // Without mapOnly the map stays null, which differs from MAP_FAILED, so a successful
            // open is enough for 'y'.
            char c = (fd >= 0 && map != MAP_FAILED) ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // The parent keeps the only write end that stays open, so closing it ends the child's
        // read.
        release_ = release[1];
        char c = 0;
        // The parent has closed its own write end, so a child that dies early gives a read of 0
        // and a failed expectation instead of a hang.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        ::close(ready[0]);
    }
    // The release pipe must be closed before the wait, since the child exits only when its read
    // returns. After the wait the child is gone and no longer uses the file.
    ~Holder() {
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

TEST_F(FileTest, Dispositions) {
    WriteHostFile(C("exists.txt"), "old content");
    EXPECT_EQ(File::Create("C:\\exists.txt", GENERIC_WRITE, CREATE_NEW).Error(), ERROR_FILE_EXISTS);
    EXPECT_EQ(File::Create("C:\\absent.txt", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(File::Create("C:\\absent.txt", GENERIC_WRITE, TRUNCATE_EXISTING).Error(), ERROR_FILE_NOT_FOUND);
    // Truncating needs write access, so the combination with GENERIC_READ is rejected although the
    // file exists.
    EXPECT_EQ(File::Create("C:\\exists.txt", GENERIC_READ, TRUNCATE_EXISTING).Error(), ERROR_INVALID_PARAMETER);
    // 0 is none of the dispositions.
    EXPECT_EQ(File::Create("C:\\exists.txt", GENERIC_READ, 0).Error(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(File::Create("C:\\windows", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_ACCESS_DENIED);

    {
        // Each block closes its file at the brace. An open handle would make the next open for
        // writing a sharing violation.
        auto file = File::Create("C:\\EXISTS.TXT", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
        ASSERT_TRUE(file);
        // "old content" is 11 bytes long, so neither the refused opens above nor OPEN_ALWAYS
        // truncated the file.
        EXPECT_EQ(*file->Size(), 11u);
    }
    {
        auto file = File::Create("C:\\exists.txt", GENERIC_WRITE, TRUNCATE_EXISTING);
        ASSERT_TRUE(file);
        EXPECT_EQ(*file->Size(), 0u);
    }
    {
        auto file = File::Create("C:\\new.txt", GENERIC_WRITE, OPEN_ALWAYS);
        ASSERT_TRUE(file);
    }
    EXPECT_TRUE(fs::exists(C("new.txt")));
}

TEST_F(FileTest, CreatedFilesGetTheUmaskMode) {
    // The mask belongs to the whole process, so it is set to a known value for the creation and
    // put back afterwards.
    mode_t mask = ::umask(022);
    {
        auto file = File::Create("C:\\mode.txt", GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_TRUE(file);
    }
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(C("mode.txt").c_str(), &status), 0);
    // A file created with mode 0666 under the mask 022 ends up with 0644.
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(FileTest, ReadWriteSeekAndTimes) {
    auto file = File::Create("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->Write("hello world", 11), 11u);
    EXPECT_EQ(*file->Seek(6, SeekOrigin::Begin), 6u);
    char buffer[16] = {};
    // From offset 6 only 5 of the 11 bytes are left, so a 16-byte request gives a short count and
    // no error.
    EXPECT_EQ(*file->Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // At the end of the file a read succeeds with 0 bytes.
    EXPECT_EQ(*file->Read(buffer, sizeof buffer), 0u);
    // The offset counts from the end: 11 - 5 = 6.
    EXPECT_EQ(*file->Seek(-5, SeekOrigin::End), 6u);
    EXPECT_EQ(*file->Size(), 11u);

    FileTime time;
    // The two words stand for 2000-02-29 13:45:30. A whole number of seconds survives the round
    // trip through the host's timestamps, so the times can be compared for equality.
    ASSERT_TRUE(DosDateTimeToFileTime(0x285D, 0x6DAF, time));
    EXPECT_EQ(file->SetLastWriteTime(time), ERROR_SUCCESS);
    EXPECT_EQ(*file->LastWriteTime(), time);
    EXPECT_EQ(file->Flush(), ERROR_SUCCESS);
    file->Close();
    EXPECT_FALSE(file->IsOpen());
    // After Close() the object can still be called and answers with an error.
    EXPECT_EQ(file->Read(buffer, 1).Error(), ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, ReadOnlyFileCannotBeOpenedForWriting) {
    WriteHostFile(C("ro.txt"), "x");
    fs::permissions(C("ro.txt"), fs::perms::owner_read | fs::perms::group_read);
    // The temporary File is closed at the end of the statement, so the refusals below are due to
    // the permissions and not to a sharing violation.
    EXPECT_TRUE(File::Create("C:\\ro.txt", GENERIC_READ, OPEN_EXISTING));
    EXPECT_EQ(File::Create("C:\\ro.txt", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(File::Create("C:\\ro.txt", GENERIC_WRITE, CREATE_ALWAYS).Error(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, FileOpenInAnotherProcessIsASharingViolation) {
    WriteHostFile(C("busy.dll"), "code");
    {
        Holder holder(C("busy.dll"), false);
        // CREATE_ALWAYS would empty the file, so the check for use has to come first. The content
        // read after the block proves that it does.
        EXPECT_EQ(File::Create("C:\\BUSY.DLL", GENERIC_WRITE, CREATE_ALWAYS).Error(), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(File::Create("C:\\busy.dll", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING).Error(),
                  ERROR_SHARING_VIOLATION);
        // Reading is allowed while another process reads, and the refusal concerns only opens for
        // writing.
        EXPECT_TRUE(File::Create("C:\\busy.dll", GENERIC_READ, OPEN_EXISTING));
    }
    EXPECT_EQ(ReadHostFile(C("busy.dll")), "code");
    // The holder's destructor has waited for the child, so the same open now succeeds.
    EXPECT_TRUE(File::Create("C:\\busy.dll", GENERIC_WRITE, CREATE_ALWAYS));
}

TEST_F(FileTest, FileMappedInAnotherProcessIsASharingViolation) {
    WriteHostFile(C("mapped.dll"), "code");
    Holder holder(C("mapped.dll"), true);
    EXPECT_EQ(File::Create("C:\\mapped.dll", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_SHARING_VIOLATION);
}

TEST_F(FileTest, FileOpenInThisProcessIsASharingViolation) {
    WriteHostFile(C("mine.txt"), "x");
    auto reader = File::Create("C:\\mine.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(reader);
    EXPECT_EQ(File::Create("C:\\mine.txt", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_SHARING_VIOLATION);
    // The first handle is what blocks the writer, and closing it is enough to let the next open
    // through.
    reader->Close();
    EXPECT_TRUE(File::Create("C:\\mine.txt", GENERIC_WRITE, OPEN_EXISTING));
}

TEST_F(FileTest, CreateHostWorksOutsideTheMachine) {
    // Lies beside the machine's directory and the mounted media, so no drive path leads to it.
    fs::path path = temporary_ / "host.txt";
    {
        auto file = File::CreateHost(path, GENERIC_WRITE, CREATE_NEW);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->Write("abc", 3));
    }
    EXPECT_EQ(ReadHostFile(path), "abc");
    // The host variant makes the same distinction as drive paths do: a missing directory gives one
    // error and a missing file in an existing directory another.
    EXPECT_EQ(File::CreateHost(temporary_ / "no" / "x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(File::CreateHost(temporary_ / "x", GENERIC_READ, OPEN_EXISTING).Error(), ERROR_FILE_NOT_FOUND);
}

// Fills the string so that neighbouring bytes differ, which makes a lost or shifted byte show up
// in the comparison. The first three bytes are 0, 989 and 1979 cut to eight bits: 0, 221 and 187.
static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

TEST_F(FileTest, CopyToMovesEveryByteOfAFileOrAPipe) {
    // Copies in slices until a call answers 0, as a copy run does, and returns what arrived.
    const auto copyInSlices = [this](const fs::path& sourcePath, const fs::path& destinationPath) {
        // CreateHost accepts a pipe as its source, unlike Create on a drive path, which a later
        // test expects to refuse one.
        auto source = File::CreateHost(sourcePath, GENERIC_READ, OPEN_EXISTING);
        auto destination = File::CreateHost(destinationPath, GENERIC_WRITE, CREATE_NEW);
        EXPECT_TRUE(source && destination);
        // The limit of 1000 calls ends the loop even if CopyTo never answers 0.
        for (int calls = 0; source && destination && calls < 1000; ++calls) {
            auto copied = source->CopyTo(*destination, 65536);
            EXPECT_TRUE(copied);
            if (!copied || *copied == 0) break;
            // A slice may be shorter than asked for, as a pipe hands over what it has, but it may
            // never be longer.
            EXPECT_LE(*copied, 65536u);
        }
        // Closed before the host file is read back, so that the comparison sees the finished file.
        if (destination) destination->Close();
        return ReadHostFile(destinationPath);
    };
    // Sizes around the slice, so that the last slice is short, whole, or empty.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{3 * 65536 + 17}}) {
        SCOPED_TRACE(size);
        // The largest size is 196625 bytes, which takes at least four slices with data, and then a
        // call that answers 0. A file of exactly 65536 bytes needs that extra call too.
        const std::string content = Pattern(size);
        const std::string suffix = std::to_string(size);
        const fs::path sourcePath = temporary_ / ("source" + suffix);
        WriteHostFile(sourcePath, content);
        EXPECT_EQ(copyInSlices(sourcePath, temporary_ / ("file" + suffix)), content);

        // A pipe cannot be copied inside the system: the bytes go through the program.
        const fs::path fifo = temporary_ / ("fifo" + suffix);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a pipe for writing waits for a reader, and a write larger than the pipe's buffer
        // waits until the reader drains it, so the writer needs a thread of its own. Its close
        // gives the reader the end of the data.
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
            ::close(fd);
        });
        EXPECT_EQ(copyInSlices(fifo, temporary_ / ("pipe" + suffix)), content);
        // The thread uses content and fifo by reference, so it must end before this pass of the
        // loop does.
        writer.join();
    }
}

// Windows media hold files and directories only. What else a drive holds (a pipe without
// a writer, a socket, a device that never ends) is not there for a reader: the open fails as
// for a missing file, at once, and a plain file beside them still opens.
TEST_F(FileTest, ReadingWhatIsNoFileIsRefusedWithoutWaiting) {
    // Mounting the host's /dev as a drive makes its devices reachable by a DOS path.
    options_.mounts['X'] = "/dev";
    Reopen();
    ASSERT_EQ(::mkfifo(D("fifo").c_str(), 0600), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = D("socket").string();
    // The strict bound leaves room for the terminating zero. The copy below does not write one,
    // but address was zeroed when it was initialised.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    WriteHostFile(D("plain.txt"), "plain");
    // An open that waits for a writer of a pipe gets one now and then, so that the test
    // fails instead of hanging.
    std::jthread unblock([this](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        // Woken at once by the stop at the test's end.
        while (!stopped.wait_for(lock, stop, std::chrono::seconds(2), [] { return false; }) && !stop.stop_requested()) {
            for (const char* name : {"fifo", "swapped.txt"}) {
                struct stat status {};
                // Only a pipe is opened here. The second name is missing at first and then a plain
                // file, and it becomes a pipe only later in the test.
                if (::lstat(D(name).c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) continue;
                // Opening a pipe for both reading and writing does not wait on Linux, and it
                // counts as the writer a blocked open is waiting for.
                const int writer = ::open(D(name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (writer < 0) continue;
                // The writer's end stays open for a moment, so that a waiting open has time to
                // return.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ::close(writer);
            }
        }
    });
    for (const char* path : {"D:\\fifo", "D:\\socket", "X:\\zero", "X:\\null"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        // OPEN_ALWAYS would create a missing file, but here the name is taken by something else,
        // so it has to fail like OPEN_EXISTING.
        for (std::uint32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS}) {
            auto file = File::Create(path, GENERIC_READ, disposition);
            ASSERT_FALSE(file);
            EXPECT_EQ(file.Error(), ERROR_FILE_NOT_FOUND);
        }
        // The limit of one second is shorter than the helper thread's two-second interval, so an
        // open that had to be freed by it still fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A file swapped for a pipe after the look is not waited for either.
    WriteHostFile(D("swapped.txt"), "plain");
    // The path is resolved while the name is still a plain file. Open then works from that result
    // after the swap, so it must notice the pipe at the open itself.
    auto resolved = ResolvePath("D:\\swapped.txt");
    ASSERT_TRUE(resolved);
    fs::remove(D("swapped.txt"));
    ASSERT_EQ(::mkfifo(D("swapped.txt").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    auto swapped = File::Open(*resolved, GENERIC_READ, OPEN_EXISTING);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    auto plain = File::Create("D:\\plain.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(plain);
    char text[8] = {};
    auto read = plain->Read(text, sizeof text);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(text, *read), "plain");
    ::close(socket);
}

TEST_F(FileTest, MoveKeepsTheHandle) {
    auto file = File::Create("C:\\m.txt", GENERIC_WRITE, CREATE_NEW);
    ASSERT_TRUE(file);
    File moved = std::move(*file);
    // The handle has left the source, so only one object closes it.
    EXPECT_FALSE(file->IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_TRUE(moved.Write("z", 1));
}

}  // namespace
}  // namespace platform::kernel::test
