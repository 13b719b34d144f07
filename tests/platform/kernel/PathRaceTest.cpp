// Writes into a directory that another program keeps exchanging with a link that leads out
// of the machine: what the path layer checked is what it writes, so nothing ever lands outside.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/fs.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

struct RaceCase {
    const char* name;
    // One write into C:\APP\SUB; its result does not matter, only where it lands.
    std::function<void(int attempt)> write;
};

class PathRaceTest : public MachineFixture, public testing::WithParamInterface<RaceCase> {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        outside_ = temporary_ / "outside";
        fs::create_directories(outside_);
        // A file of the same name outside, which no write may replace, change or chmod.
        WriteHostFile(outside_ / "existing.txt", "outside");
        fs::permissions(outside_ / "existing.txt", fs::perms(0644));
        fs::create_directories(C("APP/SUB"));
        WriteHostFile(C("APP/SUB/existing.txt"), "old");
        fs::create_directory_symlink(outside_, C("APP/swap"));
        if (!Exchange() || !Exchange())
            GTEST_SKIP() << "the file system of the temporary directory cannot exchange a directory with a link";
    }

    bool Exchange() const {
        const fs::path sub = C("APP/SUB");
        const fs::path swap = C("APP/swap");
        return ::syscall(SYS_renameat2, AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0;
    }

    // Exchanges SUB and the link as fast as it can until stopped.
    void Race(const std::function<void()>& work) {
        std::atomic<bool> stop{false};
        std::atomic<int> exchanges{0};
        std::thread racer([&] {
            while (!stop.load(std::memory_order_relaxed))
                if (Exchange()) ++exchanges;
        });
        // The work starts once the racer runs: on a busy machine a new thread may start only
        // after work this short has ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (exchanges.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        const bool racing = exchanges.load() > 0;
        if (racing) work();
        stop = true;
        racer.join();
        ASSERT_TRUE(racing) << "the race did not run";
    }

    std::vector<std::string> Outside() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(outside_))
            found.push_back(entry.path().lexically_relative(outside_).string());
        return found;
    }

    fs::path outside_;
};

constexpr int kAttempts = 300;

TEST_P(PathRaceTest, NothingLandsOutsideTheMachine) {
    Race([&] {
        for (int attempt = 0; attempt < kAttempts; ++attempt) GetParam().write(attempt);
    });
    EXPECT_EQ(Outside(), std::vector<std::string>{"existing.txt"});
    EXPECT_EQ(ReadHostFile(outside_ / "existing.txt"), "outside");
    EXPECT_EQ(fs::status(outside_ / "existing.txt").permissions(), fs::perms(0644));
}

std::string Name(int attempt) { return "C:\\APP\\SUB\\f" + std::to_string(attempt) + ".txt"; }

INSTANTIATE_TEST_SUITE_P(
    Writes, PathRaceTest,
    testing::Values(RaceCase{"Replace", [](int attempt) { (void)FileReplacement::Replace(Name(attempt), "data"); }},
                    RaceCase{"ReplaceExisting",
                             [](int) { (void)FileReplacement::Replace("C:\\APP\\SUB\\existing.txt", "data"); }},
                    RaceCase{"CreateFile",
                             [](int attempt) {
                                 if (auto file = File::Create(Name(attempt), GENERIC_WRITE, CREATE_ALWAYS))
                                     (void)file->Write("data", 4);
                             }},
                    RaceCase{"CreateDirectory",
                             [](int attempt) { (void)CreateDirectory("C:\\APP\\SUB\\d" + std::to_string(attempt)); }},
                    RaceCase{"MoveFile",
                             [](int attempt) {
                                 (void)FileReplacement::Replace("C:\\APP\\m.txt", "data");
                                 (void)MoveFile("C:\\APP\\m.txt", Name(attempt));
                             }},
                    RaceCase{"SetAttributes",
                             [](int attempt) {
                                 (void)SetFileAttributes("C:\\APP\\SUB\\existing.txt", attempt % 2 == 0
                                                                                           ? FILE_ATTRIBUTE_READONLY
                                                                                           : FILE_ATTRIBUTE_NORMAL);
                             }}),
    [](const testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::kernel::test
