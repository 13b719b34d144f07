// A run killed, signalled or robbed of its source in the middle of a long file leaves the
// old destination whole, and no piece of the new one.
#include "InstallRun.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <chrono>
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
using namespace std::chrono_literals;

// A source that takes seconds to copy: a sparse file, whose holes read as zeros that the
// copy writes. Under 2 GiB, which an expanded copy would refuse before it starts.
constexpr std::uint64_t kLongSourceSize = 1536ull * 1024 * 1024;

// How the engine ended, waited for at most timeout (then killed).
struct Ending {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::chrono::steady_clock::duration took{};
};

Ending WaitForEngine(pid_t pid, std::chrono::seconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > timeout) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    Ending ending;
    ending.took = std::chrono::steady_clock::now() - start;
    ending.exited = WIFEXITED(status);
    if (ending.exited) ending.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
}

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

    // Starts the engine on the lines, which copy the long source D:\big.bin over
    // C:\App\big.bin, and waits until the new file has its first bytes.
    pid_t StartLongCopy(const std::vector<std::string>& lines) {
        const int source = ::open(Media("big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(source, 0);
        EXPECT_EQ(::ftruncate(source, static_cast<off_t>(kLongSourceSize)), 0);
        ::close(source);
        run_.WriteDriveCFile("App/big.bin", "old content");
        std::vector<std::string> script = {"logfile 'C:\\setup.log' 'w'", "log 'started'"};
        script.insert(script.end(), lines.begin(), lines.end());
        script.insert(script.end(), {"log 'finished'", "exit"});
        run_.WriteScript(e2e::Lines(script));
        const pid_t pid = StartEngine();
        for (int i = 0; i < 2000 && NewBytes() == 0; ++i) std::this_thread::sleep_for(5ms);
        EXPECT_GT(NewBytes(), 0u) << "the copy had begun";
        EXPECT_LT(NewBytes(), kLongSourceSize) << "the copy had not ended";
        return pid;
    }

    // The bytes of the new file on its way: every file of C:\App but the old destination
    // (a hidden temporary, or the VERxxxx.TMP of vercopy).
    std::uintmax_t NewBytes() const {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(C("App"), error)) {
            if (entry.path().filename() != "big.bin") bytes += entry.file_size(error);
        }
        return bytes;
    }

    // The old destination is all the directory holds.
    void ExpectOldDestinationAlone() const {
        const std::string old = "old content";
        // A new file in its place is far too large to be read for the comparison.
        if (fs::file_size(C("App/big.bin")) == old.size())
            EXPECT_EQ(ReadHostFile(C("App/big.bin")), old);
        else
            ADD_FAILURE() << "the old destination was replaced";
        for (const auto& entry : fs::directory_iterator(C("App")))
            EXPECT_EQ(entry.path().filename(), "big.bin") << "left-over " << entry.path();
    }
};

TEST_F(KilledRun, OldDestinationStaysWhole) {
    const pid_t pid = StartLongCopy({"copy 'big.bin' 'C:\\App\\big.bin'", "docopies"});
    ::kill(pid, SIGKILL);
    const Ending ending = WaitForEngine(pid, 10s);
    EXPECT_EQ(ending.signal, SIGKILL);
    EXPECT_EQ(ReadHostFile(C("App/big.bin")), "old content");
}

// Every command that copies one long file, each signal that ends a run.
struct LongCopy {
    std::string name;
    std::vector<std::string> lines;
    int signal;
};

void PrintTo(const LongCopy& row, std::ostream* out) { *out << row.name; }

class SignalledLongCopy : public KilledRun, public ::testing::WithParamInterface<LongCopy> {};

// The signal stops the copy at once, not after the whole file: the run ends as a cancel
// through its shut-down (log complete, no line after the copy), and the new file is
// given up.
TEST_P(SignalledLongCopy, StopsAtOnceAndLeavesTheOldFile) {
    const LongCopy& row = GetParam();
    const pid_t pid = StartLongCopy(row.lines);
    ::kill(pid, row.signal);
    const Ending ending = WaitForEngine(pid, 20s);
    ASSERT_TRUE(ending.exited) << "ended by signal " << ending.signal;
    EXPECT_EQ(ending.exitCode, 1);
    // The whole file takes seconds; the stop, one slice of it.
    EXPECT_LT(ending.took, 2s);
    ExpectOldDestinationAlone();
    EXPECT_EQ(LogLines(), std::vector<std::string>{"started"});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SignalledLongCopy,
    ::testing::Values(LongCopy{"CopyRun", {"copy 'big.bin' 'C:\\App\\big.bin'", "docopies"}, SIGINT},
                      LongCopy{"Copyfile", {"copyfile 'D:\\big.bin' 'C:\\App\\big.bin'"}, SIGTERM},
                      LongCopy{"Vercopy", {"vercopy 'D:\\big.bin' 'C:\\App\\big.bin' 0 1"}, SIGTERM},
                      LongCopy{"Lzcopy", {"lzcopy '6:big.bin' 'C:\\App\\big.bin'", "docopies"}, SIGHUP}),
    [](const ::testing::TestParamInfo<LongCopy>& info) { return info.param.name; });

// A source cut short while it is copied.
struct ShrunkCopy {
    std::string name;
    std::vector<std::string> lines;
    int exitCode;
    // The log after "started": vercopy reports through DIALOGSTATUS, the others end the run.
    std::vector<std::string> log;
};

void PrintTo(const ShrunkCopy& row, std::ostream* out) { *out << row.name; }

class ShrunkSource : public KilledRun, public ::testing::WithParamInterface<ShrunkCopy> {};

// The file ends far short of the size it had when the copy began: the bytes that came are not
// the file, and the old destination stays.
TEST_P(ShrunkSource, IsAReadError) {
    const ShrunkCopy& row = GetParam();
    const pid_t pid = StartLongCopy(row.lines);
    fs::resize_file(Media("big.bin"), 1024 * 1024);
    const Ending ending = WaitForEngine(pid, 20s);
    ASSERT_TRUE(ending.exited) << "ended by signal " << ending.signal;
    EXPECT_EQ(ending.exitCode, row.exitCode);
    ExpectOldDestinationAlone();
    std::vector<std::string> log = {"started"};
    log.insert(log.end(), row.log.begin(), row.log.end());
    EXPECT_EQ(LogLines(), log);
}

const std::string kReadError = "Error reading file:  D:\\big.bin";

INSTANTIATE_TEST_SUITE_P(
    Commands, ShrunkSource,
    ::testing::Values(ShrunkCopy{"CopyRun", {"copy 'big.bin' 'C:\\App\\big.bin'", "docopies"}, 1, {kReadError}},
                      ShrunkCopy{"Copyfile", {"copyfile 'D:\\big.bin' 'C:\\App\\big.bin'"}, 1, {kReadError}},
                      ShrunkCopy{"Lzcopy", {"lzcopy '6:big.bin' 'C:\\App\\big.bin'", "docopies"}, 1, {kReadError}},
                      ShrunkCopy{"Vercopy",
                                 {"vercopy 'D:\\big.bin' 'C:\\App\\big.bin' 0 1", "log 'status %DIALOGSTATUS%'"},
                                 0,
                                 {"status 5", "finished"}}),
    [](const ::testing::TestParamInfo<ShrunkCopy>& info) { return info.param.name; });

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
