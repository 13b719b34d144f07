// A run killed in the middle of a file leaves the old destination whole.
#include "InstallRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

class KilledRun : public InstallRun {
protected:
    // The bytes written so far into hidden temporary files of the directory.
    static std::uintmax_t PartialBytes(const fs::path& directory) {
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().filename().string().starts_with(".")) bytes += entry.file_size();
        }
        return bytes;
    }
};

// The source is a pipe that the test feeds, so the engine is certainly in the middle of
// the file when it is killed.
TEST_F(KilledRun, OldDestinationStaysWhole) {
    ASSERT_EQ(::mkfifo(Media("big.bin").c_str(), 0600), 0);
    const int feed = ::open(Media("big.bin").c_str(), O_RDWR);
    ASSERT_GE(feed, 0);
    run_.WriteDriveCFile("App/big.bin", "old content");
    run_.WriteScript(e2e::Lines({"copy 'big.bin' 'C:\\App\\big.bin'", "docopies", "exit"}));

    std::vector<std::string> arguments = {SETUP_ENGINE_PATH, "--machine=" + run_.MachineDir().string(),
                                          "--media=" + run_.MediaDir().string(), "--ui=headless"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

    const std::string chunk(64 * 1024, 'n');
    for (int i = 0; i < 8; ++i) ASSERT_EQ(::write(feed, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    for (int i = 0; i < 1000 && PartialBytes(C("App")) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(PartialBytes(C("App")), 0u) << "the copy had begun";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(feed);

    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadHostFile(C("App/big.bin")), "old content");
}

}  // namespace
}  // namespace install::test
