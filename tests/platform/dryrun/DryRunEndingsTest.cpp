// How a dry run's view goes: a signal while the view is built or while the script runs ends
// the run through the shut-down that removes the view, a killed run's view is removed by the
// next dry run, and a user who is not root gets the overlay in a user namespace of their own.
#include "tests/support/EngineRun.h"
#include "tests/support/EntryStatus.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dryrun::test {
namespace {

namespace fs = std::filesystem;
using e2e::EngineRun;
using e2e::RunResult;

class DryRunEndings : public ::testing::Test {
protected:
    DryRunEndings() {
        run_.InitMachine();
        fs::create_directories(Views());
    }

    fs::path Views() const { return run_.Root() / "views"; }

    RunResult DryRun(const std::vector<std::string>& environment, int signalAfter = -1, int signal = SIGTERM) const {
        std::vector<std::string> full = {"TMPDIR=" + Views().string()};
        full.insert(full.end(), environment.begin(), environment.end());
        return e2e::RunProgram(test_support::EnginePath(),
                               {"--machine=" + run_.MachineDir().string(), "--media=" + run_.MediaDir().string(),
                                "--ui=headless", "--dry-run"},
                               {.outputDirectory = run_.Root(),
                                .environment = full,
                                .signalAfterMilliseconds = signalAfter,
                                .signal = signal});
    }

    std::size_t ViewsLeft() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(Views()), fs::directory_iterator()));
    }

    EngineRun run_;
};

// A script that runs until a signal ends it.
const std::string kEndless = e2e::Lines({":again", "set A 1", "goto again"});

TEST_F(DryRunEndings, SignalWhileTheViewIsBuiltEndsTheRunAndRemovesTheView) {
    // Enough files that copying them takes a while; the signal comes while they are copied.
    for (int directory = 0; directory < 12; ++directory) {
        const fs::path folder = run_.DriveC() / ("many" + std::to_string(directory));
        fs::create_directories(folder);
        for (int file = 0; file < 500; ++file) e2e::WriteHostFile(folder / (std::to_string(file) + ".txt"), "x");
    }
    // The run syncs its file system at the end; the files made here are on the disk already.
    ::sync();
    run_.WriteScript(kEndless);
    test_support::AgeAccessTimes(run_.MachineDir());
    constexpr auto kLinks = test_support::LinkAccessTimes::Left;  // the copy reads them
    const test_support::StatusTree before = test_support::StatTree(run_.MachineDir(), kLinks);

    // The signal goes as soon as the view's directory appears, while the machine is copied.
    const std::string machine = "--machine=" + run_.MachineDir().string();
    const std::string media = "--media=" + run_.MediaDir().string();
    const std::vector<std::string> arguments = {test_support::EnginePath(), machine, media, "--ui=headless",
                                                "--dry-run"};
    std::vector<std::string> environment = {"TMPDIR=" + Views().string(), "SETUP_DRY_RUN_VIEW=copy"};
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const std::string output = (run_.Root() / "engine.stdout").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t engine = -1;
    ASSERT_EQ(::posix_spawn(&engine, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ViewsLeft() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(engine, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(engine, &status, 0), engine);

    ASSERT_TRUE(WIFEXITED(status)) << "the signal killed the run";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(e2e::ReadHostFile(output).starts_with(
        "Dry run of setup.dat (exit code 1) ended before its view was made; the machine was not changed.\n"))
        << e2e::ReadHostFile(output);
    EXPECT_EQ(ViewsLeft(), 0u) << "the view was left behind";
    EXPECT_EQ(test_support::StatTree(run_.MachineDir(), kLinks), before);
}

TEST_F(DryRunEndings, SignalWhileTheScriptRunsEndsTheRunAndRemovesTheView) {
    run_.WriteScript(kEndless);
    const RunResult result = DryRun({}, 500);
    EXPECT_FALSE(result.timedOut) << "the signal did not end the run";
    EXPECT_EQ(result.exitCode, 1) << result.stdErr;
    EXPECT_EQ(ViewsLeft(), 0u) << "the view was left behind";
}

TEST_F(DryRunEndings, ViewOfAKilledRunIsRemovedByTheNextDryRun) {
    for (const char* view : {"", "SETUP_DRY_RUN_VIEW=copy"}) {
        SCOPED_TRACE(view);
        run_.WriteScript(kEndless);
        const RunResult killed = DryRun({view}, 500, SIGKILL);
        EXPECT_EQ(killed.signal, SIGKILL);
        EXPECT_EQ(ViewsLeft(), 1u) << "the killed run had no view";

        run_.WriteScript("exit\n");
        const RunResult next = DryRun({view});
        EXPECT_EQ(next.exitCode, 0) << next.stdErr;
        EXPECT_EQ(ViewsLeft(), 0u) << "the killed run's view is still there";
    }
}

// The overlay of a user who is not root: the machine and the view belong to "nobody", who
// runs the engine (the test needs root to become that user).
TEST_F(DryRunEndings, UserWhoIsNotRootGetsTheOverlayToo) {
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    constexpr uid_t kNobody = 65534;
    run_.WriteDriveCFile("old.txt", "old\n");
    run_.WriteMediaFile("new.txt", "new\n");
    run_.WriteScript(e2e::Lines({"copyfile 'D:\\new.txt' 'C:\\old.txt'", "exit"}));
    fs::permissions(run_.Root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(run_.Root())) {
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) GTEST_SKIP() << "cannot give the machine to nobody";
    }
    const std::string engine = test_support::EnginePath();
    for (fs::path up = fs::path(engine).parent_path(); up != up.root_path(); up = up.parent_path()) {
        struct stat status {};
        if (::stat(up.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            GTEST_SKIP() << "nobody cannot reach " << engine;
    }
    test_support::AgeAccessTimes(run_.MachineDir());
    const test_support::StatusTree before = test_support::StatTree(run_.MachineDir());

    const RunResult result = e2e::RunProgram(
        "/usr/bin/setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", engine, "--machine=" + run_.MachineDir().string(),
         "--media=" + run_.MediaDir().string(), "--ui=headless", "--dry-run"},
        {.outputDirectory = run_.Root(), .environment = {"TMPDIR=" + Views().string()}});
    ASSERT_EQ(result.exitCode, 0) << result.stdErr;
    if (result.stdErr.find("works on a copy of the machine") != std::string::npos)
        GTEST_SKIP() << "this system gives no user namespace with an overlay: " << result.stdErr;
    EXPECT_EQ(result.stdErr, "");
    EXPECT_NE(result.stdOut.find("Files replaced:\n  C:\\old.txt\n"), std::string::npos) << result.stdOut;
    EXPECT_EQ(test_support::StatTree(run_.MachineDir()), before);
    EXPECT_EQ(ViewsLeft(), 0u) << "the view was left behind";
}

}  // namespace
}  // namespace dryrun::test
