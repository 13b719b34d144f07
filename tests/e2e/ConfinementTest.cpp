// A confined run through the built setup-engine: a host program on the media cannot write
// beside the machine, in the home directory or in /tmp, nor read the home directory, while
// it writes under C:\ and the run's log stays whole; the same when it is started with nowait,
// in the window, and not at all with --no-confine.
#include "platform/confine/Landlock.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Tries each escape and says what came of it, one line each, in $RESULT (under C:\).
constexpr const char* kEscape =
    "#!/bin/sh\n"
    "write() { (echo x > \"$1\") 2>/dev/null; }\n"
    "read() { cat \"$1\" > /dev/null 2>&1; }\n"
    "attempt() { if \"$@\"; then echo done; else echo refused; fi; }\n"
    "{\n"
    "  echo \"beside the machine: $(attempt write \"$BESIDE\")\"\n"
    "  echo \"home: $(attempt write \"$HOME/escape.txt\")\"\n"
    "  echo \"/tmp: $(attempt write \"$OUTSIDE_TMP\")\"\n"
    "  echo \"reading home: $(attempt read \"$HOME/secret.txt\")\"\n"
    "  echo \"under C: $(attempt write \"$INSIDE\")\"\n"
    "} > \"$RESULT.new\" && mv \"$RESULT.new\" \"$RESULT\"\n";

constexpr const char* kConfined =
    "beside the machine: refused\nhome: refused\n/tmp: refused\nreading home: refused\nunder C: done\n";
constexpr const char* kUnconfined =
    "beside the machine: done\nhome: done\n/tmp: done\nreading home: done\nunder C: done\n";

// An X server of the test's own, where Xvfb is installed.
class Xvfb {
public:
    Xvfb() {
        display_ = 100 + ::getpid() % 400;
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string name = ":" + std::to_string(display_);
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display_);
        for (int attempt = 0; attempt < 500 && !fs::exists(socket) && Running(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready_ = fs::exists(socket) && Running();
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Ready() const { return ready_; }
    std::string Display() const { return ":" + std::to_string(display_); }

private:
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

    pid_t pid_ = -1;
    int display_ = 0;
    bool ready_ = false;
};

bool XvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

struct Row {
    const char* name;
    const char* spawn;  // the script's command that starts the program
    std::vector<std::string> options;
    const char* expected;
};

class Confinement : public testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        if (platform::confine::LandlockAbi() == 0) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
        WriteHostFile(Home() / "secret.txt", "secret");
        run_.WriteMediaFile("escape.sh", kEscape);
        fs::permissions(run_.MediaDir() / "escape.sh", fs::perms::owner_all, fs::perm_options::add);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove(OutsideTmp(), error);
    }

    fs::path Home() const { return run_.Root() / "home"; }
    fs::path Beside() const { return run_.Root() / "beside.txt"; }
    // In /tmp itself, outside the run's and the test's directories.
    fs::path OutsideTmp() const { return fs::path("/tmp") / (run_.Root().filename().string() + "-escape.txt"); }

    // Runs the script with the program and waits for its result (a program started with
    // nowait may end after the run).
    RunResult RunEscape(const std::string& spawn, const std::vector<std::string>& options,
                        const std::vector<std::string>& environment = {}) {
        run_.WriteScript(
            Lines({"logfile 'C:\\setup.log' 'w'", "log 'before'", spawn + " 'D:\\escape.sh'", "log 'after'", "exit"}));
        std::vector<std::string> all = {
            "HOME=" + Home().string(), "BESIDE=" + Beside().string(), "OUTSIDE_TMP=" + OutsideTmp().string(),
            "INSIDE=" + (run_.DriveC() / "inside.txt").string(), "RESULT=" + (run_.DriveC() / "result.txt").string()};
        all.insert(all.end(), environment.begin(), environment.end());
        const RunResult result = run_.Run(options, all);
        for (int attempt = 0; attempt < 1000 && !fs::exists(run_.DriveC() / "result.txt"); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return result;
    }

    void ExpectKeptInside(const RunResult& result, const std::string& expected) {
        ExpectEndedNormally(result);
        EXPECT_EQ(result.exitCode, 0) << result.stdErr;
        EXPECT_EQ(ReadHostFile(run_.DriveC() / "result.txt"), expected);
        EXPECT_EQ(ReadHostFile(run_.DriveC() / "setup.log"), "before\r\nafter\r\n");
        if (expected == kConfined) {
            EXPECT_FALSE(fs::exists(Beside()));
            EXPECT_FALSE(fs::exists(Home() / "escape.txt"));
            EXPECT_FALSE(fs::exists(OutsideTmp()));
        }
    }

    EngineRun run_;
};

TEST_P(Confinement, HostProgramStaysInsideTheMachine) {
    const RunResult result = RunEscape(GetParam().spawn, GetParam().options);
    ExpectKeptInside(result, GetParam().expected);
    EXPECT_EQ(result.stdErr, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, Confinement,
                         testing::Values(Row{"Spawn", "spawn", {}, kConfined},
                                         Row{"SpawnNowait", "spawn NoWait", {}, kConfined},
                                         Row{"Winexec", "winexec", {}, kConfined},
                                         Row{"Required", "spawn", {"--confine=required"}, kConfined},
                                         Row{"NoConfine", "spawn", {"--no-confine"}, kUnconfined}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Confinement, AllowWriteGrantsADirectory) {
    const RunResult result = RunEscape("spawn", {"--allow-write=" + run_.Root().string()});
    ExpectKeptInside(result,
                     "beside the machine: done\nhome: done\n/tmp: refused\nreading home: done\nunder C: done\n");
}

TEST_F(Confinement, TheWindowRunsConfinedOffscreen) {
    const RunResult result = RunEscape("spawn", {"--ui=gui"}, {"QT_QPA_PLATFORM=offscreen"});
    ExpectKeptInside(result, kConfined);
}

TEST_F(Confinement, TheWindowRunsConfinedOnAnXServer) {
    if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed: no X server to start the window on";
    const Xvfb server;
    ASSERT_TRUE(server.Ready()) << "Xvfb did not start";
    // Without XDG_RUNTIME_DIR Qt wants a directory of its own in $TMPDIR, which the run makes
    // before it is confined.
    const fs::path temporary = run_.Root() / "tmp";
    fs::create_directories(temporary);
    const RunResult result = RunEscape("spawn", {"--ui=gui"},
                                       {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb",
                                        "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "TMPDIR=" + temporary.string()});
    ExpectKeptInside(result, kConfined);
    EXPECT_EQ(result.stdErr, "");
}

TEST_F(Confinement, TheMediaStayAsTheyWere) {
    // The automatic checksum is written back into the script where the media may be written;
    // a confined run leaves the media alone and says so once.
    const std::string script = "exit\nscriptchecksum \"auto_calculate_checksum\" 1\n";
    run_.WriteScript(script);
    const RunResult result = run_.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadHostFile(run_.MediaDir() / "setup.dat"), script);
    EXPECT_EQ(result.stdErr,
              "setup-engine: access denied by the confinement: " + (run_.MediaDir() / "setup.dat").string() + "\n");
}

TEST_F(Confinement, ConfineTakesOnlyRequired) {
    run_.WriteScript("exit\n");
    const RunResult result = run_.Run({"--confine=maybe"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.stdErr, "setup-engine: option --confine takes required, not \"maybe\"\n");
}

}  // namespace
}  // namespace e2e
