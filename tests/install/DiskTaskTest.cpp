// The disk thread of the copy methods: the caller waits only as long as it says, the work
// runs elsewhere, a cancel waits for the work to stop, and the work's exception comes back.
#include "install/DiskTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace install {
namespace {

using namespace std::chrono_literals;

TEST(DiskTask, WorkThatWaitsKeepsTheCallerWaitingOnlyItsTimeout) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id workThread;
    DiskTask task;
    task.Start([&](const std::atomic<bool>&) {
        workThread = std::this_thread::get_id();
        released.wait();
    });
    EXPECT_TRUE(task.Running());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(task.Finished(5ms));
    // Far above the timeout, far below for ever: only a caller that waits for the work fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(task.Running());
    release.set_value();
    EXPECT_TRUE(task.Finished(60s));
    EXPECT_FALSE(task.Running());
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_NE(workThread, std::thread::id());
}

TEST(DiskTask, GoingAwayStopsTheWorkAndWaitsForIt) {
    std::atomic<bool> ended = false;
    std::atomic<int> chunks = 0;
    {
        DiskTask task;
        task.Start([&](const std::atomic<bool>& stop) {
            while (!stop.load()) {
                ++chunks;
                std::this_thread::sleep_for(1ms);
            }
            ended = true;
        });
        while (chunks.load() == 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ended.load());
}

TEST(DiskTask, TasksOneAfterAnotherEachRunOnce) {
    int runs[3] = {0, 0, 0};
    DiskTask task;
    for (int& count : runs) {
        task.Start([&count](const std::atomic<bool>&) { ++count; });
        ASSERT_TRUE(task.Finished(60s));
    }
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 3);
    EXPECT_EQ(runs[2], 1);
}

TEST(DiskTask, AnExceptionOfTheWorkIsThrownWhereItIsCollected) {
    DiskTask task;
    task.Start([](const std::atomic<bool>&) { throw std::runtime_error("no memory"); });
    EXPECT_THROW(task.Finished(60s), std::runtime_error);
    EXPECT_FALSE(task.Running());
}

}  // namespace
}  // namespace install
