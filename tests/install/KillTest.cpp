// A run killed or interrupted in the middle of a file leaves the old destination whole.
#include "InstallRun.h"
#include "tests/support/ProgramPaths.h"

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
    // Starts the engine on the media's script, headless, without waiting for it.
    pid_t StartEngine() {
        std::vector<std::string> arguments = {test_support::EnginePath(), "--machine=" + run_.MachineDir().string(),
                                              "--media=" + run_.MediaDir().string(), "--ui=headless"};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    // Starts the engine on a copy whose source is a pipe fed by the test, and feeds it
    // until the copy has begun; returns the engine's process id.
    pid_t StartCopyFromPipe(int& feed) {
        EXPECT_EQ(::mkfifo(Media("big.bin").c_str(), 0600), 0);
        // Close-on-exec: the engine must not hold a writer of its own source.
        feed = ::open(Media("big.bin").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(feed, 0);
        run_.WriteDriveCFile("App/big.bin", "old content");
        run_.WriteScript(e2e::Lines(
            {"logfile 'C:\\setup.log' 'w'", "log 'started'", "copy 'big.bin' 'C:\\App\\big.bin'", "docopies", "exit"}));
        const pid_t pid = StartEngine();
        const std::string chunk(64 * 1024, 'n');
        for (int i = 0; i < 8; ++i) EXPECT_EQ(::write(feed, chunk.data(), chunk.size()), ssize_t(chunk.size()));
        for (int i = 0; i < 1000 && PartialBytes(C("App")) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(PartialBytes(C("App")), 0u) << "the copy had begun";
        return pid;
    }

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
    int feed = -1;
    const pid_t pid = StartCopyFromPipe(feed);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(feed);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadHostFile(C("App/big.bin")), "old content");
}

// An interrupt ends the run through the normal shut-down: the log is complete and the
// unfinished file leaves nothing behind.
TEST_F(KilledRun, InterruptEndsThroughTheShutdown) {
    int feed = -1;
    const pid_t pid = StartCopyFromPipe(feed);
    ::kill(pid, SIGINT);
    // The engine waits in a read of the pipe: small pieces let each read end, until the
    // engine has seen the interrupt and gone.
    const std::string piece(512, 'n');
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        EXPECT_EQ(::write(feed, piece.data(), piece.size()), ssize_t(piece.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(feed);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadHostFile(C("App/big.bin")), "old content");
    EXPECT_EQ(PartialBytes(C("App")), 0u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"started"});
    for (const auto& entry : fs::directory_iterator(C("App")))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left-over " << entry.path();
}

// A second interrupt while the first cannot end the run (the engine waits for a program
// that it started) ends the engine at once.
TEST_F(KilledRun, SecondInterruptEndsAtOnce) {
    run_.WriteMediaFile("wait.sh", "#!/bin/sh\nsleep 3\n");
    fs::permissions(run_.MediaDir() / "wait.sh", fs::perms::owner_all, fs::perm_options::add);
    run_.WriteScript(e2e::Lines({"logfile 'C:\\setup.log' 'w'", "log 'started'", "spawn 'wait.sh'", "exit"}));
    const pid_t pid = StartEngine();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the first interrupt waits for the program";
    ::kill(pid, SIGINT);
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

}  // namespace
}  // namespace install::test
