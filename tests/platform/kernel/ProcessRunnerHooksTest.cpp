// The work around Windows programs that the runner starts: the environment it adds, a
// start it refuses, and the one call after each program has ended.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Process.h"

#include <chrono>
#include <thread>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// Sets up a runner script and both hooks, then counts their calls. starts_ and ends_ show how
// often the hooks ran, refuse_ is what the start hook answers, and seen.txt in C:\WORK shows
// whether the runner itself ran.
class ProcessRunnerHooks : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        fs::create_directories(C("WORK"));
        ASSERT_EQ(SetCurrentDirectory("C:\\WORK"), ERROR_SUCCESS);
        const fs::path runner = C("runner.sh");
        // Appends one line per run, so seen.txt tells both the number of runs and whether the
        // variable added by the hook arrived.
        WriteHostFile(runner, "#!/bin/sh\nprintf '%s\\n' \"$HOOKED\" >> seen.txt\n");
        fs::permissions(runner, fs::perms::owner_all, fs::perm_options::add);
        // The leading MZ sends the file to the runner. Its content is not executed, since the
        // runner script ignores its arguments.
        WriteHostFile(C("WORK/win.exe"), "MZ\x90");
        WriteHostFile(C("WORK/host.sh"), "#!/bin/sh\n");
        fs::permissions(C("WORK/host.sh"), fs::perms::owner_all, fs::perm_options::add);
        SetExeRunner(runner.string());
        ExeRunnerHooks hooks;
        // The list is passed by reference, so what is pushed here reaches the program. The
        // returned code decides the start: ERROR_SUCCESS lets it go on.
        hooks.beforeStart = [this](std::vector<std::string>& environment) {
            ++starts_;
            environment.push_back("HOOKED=yes");
            return refuse_;
        };
        hooks.afterEnd = [this] { ++ends_; };
        SetExeRunnerHooks(std::move(hooks));
    }
    void TearDown() override {
        // Both hooks hold a pointer to this fixture and must be gone before it is destroyed.
        SetExeRunnerHooks({});
        SetExeRunner("");
        MachineFixture::TearDown();
    }

    int starts_ = 0;
    int ends_ = 0;
    WinError refuse_ = ERROR_SUCCESS;
};

TEST_F(ProcessRunnerHooks, AWaitedProgramHasItsEndReportedOnce) {
    auto process = CreateProcess("win.exe");
    ASSERT_TRUE(process);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
    // A repeated wait still succeeds, but neither it nor Close may report the end a second time.
    EXPECT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
    process->Close();
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(ReadHostFile(C("WORK/seen.txt")), "yes\n");
}

TEST_F(ProcessRunnerHooks, AClosedProgramHasItsEndReportedWhenItIsCollected) {
    {
        auto process = CreateProcess("win.exe");
        ASSERT_TRUE(process);
    }
    // Nobody waits for the first program, so its end is noticed during later process work. Further
    // host programs are run to give occasion for that, with a bound of 500 rounds of at least 10
    // ms.
    for (int attempt = 0; attempt < 500 && ends_ == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto host = CreateProcess("host.sh");
        ASSERT_TRUE(host);
        host->Wait(INFINITE);
    }
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(starts_, 1) << "host programs pass no hook";
}

TEST_F(ProcessRunnerHooks, ARefusedStartFailsWithTheHooksError) {
    // Set before the start because the hook reads it when called. The hook's code comes back
    // unchanged, the runner does not run, and no end is reported for a program that did not start.
    refuse_ = 1016;
    auto process = CreateProcess("win.exe");
    ASSERT_FALSE(process);
    EXPECT_EQ(process.Error(), 1016u);
    EXPECT_EQ(ends_, 0);
    EXPECT_FALSE(fs::exists(C("WORK/seen.txt")));
}

}  // namespace
}  // namespace platform::kernel::test
