// A destination reaches its place whole or not at all, even when the copying process is killed.
#include "platform/lz/LzExpand.h"

#include "tests/platform/lz/LzMachine.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::lz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DestinationFileTest : public LzMachine {
protected:
    // The size of the largest hidden file in C:\, the temporary file of a running copy.
    std::uintmax_t TemporarySize() const {
        std::uintmax_t largest = 0;
        std::error_code error;
        for (const std::string& name : HiddenNames(C())) {
            const std::uintmax_t size = fs::file_size(C(name), error);
            if (!error && size > largest) largest = size;
        }
        return largest;
    }
};

TEST_F(DestinationFileTest, KilledCopyLeavesTheOldDestination) {
    WriteHostFile(C("dest.txt"), "old");
    // Under 2 GiB, which LZCopy would refuse before it starts.
    WriteLongFile(D("feed.dat"), "", 1536ull * 1024 * 1024);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Copies until killed: the file takes seconds.
        OFSTRUCT of;
        const int source = LZOpenFileA("D:\\feed.dat", &of, OF_READ);
        const int destination = LZOpenFileA("C:\\dest.txt", &of, OF_CREATE);
        LZCopy(source, destination);
        ::_exit(source >= 0 && destination >= 0 ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (TemporarySize() < 2 * 1024 * 1024 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(TemporarySize(), 2u * 1024 * 1024) << "the copy did not get going";
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");

    // The stray temporary file keeps no later copy from its place.
    WriteHostFile(D("src.txt"), "new");
    OFSTRUCT of;
    const int source = LZOpenFileA("D:\\src.txt", &of, OF_READ);
    const int destination = LZOpenFileA("C:\\dest.txt", &of, OF_CREATE);
    EXPECT_EQ(LZCopy(source, destination), 3);
    LZClose(source);
    LZClose(destination);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "new");
}

TEST_F(DestinationFileTest, FullDiskLeavesTheOldDestination) {
    WriteHostFile(C("dest.txt"), "old");
    WriteHostFile(D("big.dat"), std::string(3 * 1024 * 1024, 'b'));
    OFSTRUCT of;
    const int source = LZOpenFileA("D:\\big.dat", &of, OF_READ);
    const int destination = LZOpenFileA("C:\\dest.txt", &of, OF_CREATE);
    // The file size limit plays a disk that fills after 1 MiB: writes beyond it fail (EFBIG).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::int32_t result = LZCopy(source, destination);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, LZERROR_WRITE);
    EXPECT_TRUE(HiddenNames(C()).empty());
    LZClose(source);
    LZClose(destination);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");
}

}  // namespace
}  // namespace platform::lz::test
