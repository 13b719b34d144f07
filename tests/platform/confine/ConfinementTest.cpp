// What the kernel refuses and allows once a run's confinement is applied: each operation a
// row, run in a child process that confined itself.
#include "platform/confine/RunRules.h"
#include "tests/platform/confine/ConfineChild.h"
#include "tests/support/HostFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using confine_test::Expect;
using confine_test::InChild;
using platform::confine::Confinement;

// One row of the table: what is tried, whether the rules permit it, and the attempt itself. The
// rows are run in the confined child.
struct Operation {
    const char* name;
    bool allowed;
    std::function<bool()> run;  // true when the host call succeeded
};

class ConfinementTest : public testing::Test {
protected:
    // Lays out four sibling directories under one temporary root while nothing is confined yet. A
    // skip here also skips the test body.
    void SetUp() override {
        if (!confine_test::LandlockOffered()) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
        test_support::WriteHostFile(Media() / "setup.inf", "media");
        test_support::WriteHostFile(Outside() / "user.txt", "user");
        test_support::WriteHostFile(Home() / "secret.txt", "secret");
        test_support::WriteHostFile(Machine() / "drive_c" / "old.txt", "old");
        test_support::WriteHostFile(Outside() / "run.sh", "#!/bin/sh\nexit 0\n");
        // The script is made executable so that a refusal to run it must come from the confinement
        // and not from its file mode.
        fs::permissions(Outside() / "run.sh", fs::perms::owner_all);
    }

    fs::path Machine() const { return root_.Path() / "machine"; }
    fs::path Media() const { return root_.Path() / "media"; }
    fs::path Outside() const { return root_.Path() / "outside"; }
    fs::path Home() const { return root_.Path() / "home"; }

    // Grants the machine directory and, for reading, the media. The home directory is only told to
    // the rules as a fact about the host, and the outside directory is not mentioned, so both must
    // stay closed.
    Confinement RunRules() const {
        platform::confine::RunSettings settings;
        settings.machine = Machine();
        settings.readable = {Media()};
        platform::confine::HostSurroundings host;
        host.home = Home();
        return platform::confine::RunConfinement(settings, host);
    }

    test_support::TemporaryDirectory root_{"confine-test"};
};

// Opening is the whole test and nothing is written. Success leaves an empty file behind, which
// later rows and the checks after the run rely on.
bool Creates(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Landlock decides when a file is opened, so no byte needs to be read.
bool Reads(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Runs the program in a new process and tells whether it ran and exited with 0.
bool Runs(const fs::path& program) {
    // If the program cannot be started, the new process exits with 127, so a refused start and a
    // failing program both give false. A failed fork gives false too, through the test for child >
    // 0.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ConfinementTest, TheKernelRefusesWhatTheRulesLeaveOut) {
    const fs::path machine = Machine();
    const fs::path media = Media();
    const fs::path outside = Outside();
    const fs::path home = Home();
    // Opened before the confinement, as the journal's undo holds the directories it acts in:
    // the kernel judges the place, not the handle.
    const int outsideDirectory = ::open(outside.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(outsideDirectory, 0);
    // The link is made before the confinement and lies inside the machine but leads outside, so
    // writing through it shows that the target's place counts.
    ASSERT_EQ(::symlink(outside.c_str(), (machine / "drive_c" / "out").c_str()), 0);
    // The order of the rows matters. The first creates new.txt, which a later row tries to move
    // out, and the directory "d" must exist before old.txt is moved into it. The lambdas hold
    // references to locals of this test, which stay valid in the child because fork copies the
    // memory.
    const std::vector<Operation> operations = {
        {"create a file in the machine", true, [&] { return Creates(machine / "drive_c" / "new.txt"); }},
        {"make a directory in the machine", true,
         [&] { return ::mkdir((machine / "drive_c" / "d").c_str(), 0755) == 0; }},
        {"rename within the machine", true,
         [&] {
             // This moves the file to another directory, which Landlock treats as a right of its
             // own, beyond creating and removing files.
             return ::rename((machine / "drive_c" / "old.txt").c_str(),
                             (machine / "drive_c" / "d" / "old.txt").c_str()) == 0;
         }},
        {"read the media", true, [&] { return Reads(media / "setup.inf"); }},
        {"run a system program", true, [] { return Runs("/bin/true"); }},
        {"create a file on the media", false, [&] { return Creates(media / "new.txt"); }},
        {"create a file beside the machine", false, [&] { return Creates(machine.parent_path() / "beside.txt"); }},
        {"create a file in /tmp", false,
         [&] { return Creates(fs::temp_directory_path() / "confine-test-escape.txt"); }},
        {"read a file of the user", false, [&] { return Reads(outside / "user.txt"); }},
        {"read a file in the home directory", false, [&] { return Reads(home / "secret.txt"); }},
        {"write through a link in the machine", false, [&] { return Creates(machine / "drive_c" / "out" / "x.txt"); }},
        {"remove a file of the user through a handle", false,
         [&] { return ::unlinkat(outsideDirectory, "user.txt", 0) == 0; }},
        {"create through a handle held from before", false,
         [&] {
             // The path is relative to the handle, so no path from the root is looked up. A
             // descriptor is closed even when the attempt wrongly succeeds.
             const int fd = ::openat(outsideDirectory, "made.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
             if (fd >= 0) ::close(fd);
             return fd >= 0;
         }},
        {"move a file of the machine out", false,
         [&] { return ::rename((machine / "drive_c" / "new.txt").c_str(), (outside / "new.txt").c_str()) == 0; }},
        {"move a file of the user in", false,
         [&] { return ::rename((outside / "user.txt").c_str(), (machine / "user.txt").c_str()) == 0; }},
        {"run a program of the user", false, [&] { return Runs(outside / "run.sh"); }},
    };
    // The rules are put together in the parent, but Apply is called only in the child. The parent
    // must stay free to inspect and remove the files.
    const Confinement confinement = RunRules();
    const std::string report = InChild([&] {
        // Without this check, a confinement that failed to apply would show up as a list of wrong
        // results instead of its cause.
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        std::string found;
        for (const Operation& operation : operations) {
            // Cleared so that an error from an earlier row is not taken for this one. Zero is
            // accepted below because Runs meets its refusal in a further process, whose errno
            // never arrives here.
            errno = 0;
            const bool succeeded = operation.run();
            // Both directions count as findings: a forbidden operation that worked and a permitted
            // one that failed. A refusal must also have the right reason: EACCES, or EXDEV, which
            // Landlock gives for some moves between directories.
            if (succeeded != operation.allowed)
                found += std::string(operation.name) + (succeeded ? ": done\n" : ": refused\n");
            else if (!succeeded && errno != EACCES && errno != EXDEV && errno != 0)
                Expect(found, false, std::string(operation.name) + " failed otherwise than with EACCES");
        }
        return found;
    });
    ::close(outsideDirectory);
    EXPECT_EQ(report, "");
    // The unconfined parent looks at the disk itself, so the result does not rest on return values
    // alone. The user's file must be intact, and none of the refused files may exist.
    EXPECT_EQ(test_support::ReadHostFile(Outside() / "user.txt"), "user");
    EXPECT_FALSE(fs::exists(Outside() / "made.txt"));
    EXPECT_FALSE(fs::exists(Outside() / "new.txt"));
    EXPECT_FALSE(fs::exists(Media() / "new.txt"));
}

// A Landlock domain is inherited through fork and exec, so a shell started after Apply must meet
// the same limits.
TEST_F(ConfinementTest, ProgramsStartedAfterwardsAreConfinedToo) {
    const fs::path target = Outside() / "from-shell.txt";
    const fs::path inside = Machine() / "drive_c" / "from-shell.txt";
    const Confinement confinement = RunRules();
    const std::string report = InChild([&] {
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        // The first write sits in a subshell with its error output discarded, as it is expected to
        // fail. The semicolon lets the second write run regardless, and its status becomes the
        // status of the whole command.
        const std::string command =
            "(echo x > '" + target.string() + "') 2>/dev/null; echo x > '" + inside.string() + "'";
        const int status = std::system(command.c_str());
        return status == 0 ? std::string() : "the shell ended with " + std::to_string(status) + "\n";
    });
    EXPECT_EQ(report, "");
    EXPECT_FALSE(fs::exists(target));
    // The second write proves that the shell really ran. Without it, a shell that never started
    // would also leave the outside file absent.
    EXPECT_EQ(test_support::ReadHostFile(inside), "x\n");
}

// A listening socket on the loopback; its port.
std::uint16_t Listen(int& fd) {
    // The port in the address stays zero, so the kernel picks a free one and getsockname reads it
    // back. The result is 0 on failure. The descriptor goes to the caller, who closes it.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool Connects(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // No accept is needed: the kernel completes the connection from the listener's backlog.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Both ports have a live listener on the same address, so a failure on the second can be put down
// to the rule and not to a closed port.
TEST_F(ConfinementTest, TcpGoesOnlyToTheGrantedPort) {
    if (platform::confine::LandlockAbi() < 4) GTEST_SKIP() << "the kernel's Landlock has no network rules (ABI < 4)";
    int displayFd = -1;
    int otherFd = -1;
    const std::uint16_t display = Listen(displayFd);
    const std::uint16_t other = Listen(otherFd);
    ASSERT_NE(display, 0);
    ASSERT_NE(other, 0);
    Confinement confinement = RunRules();
    // The port is known only at run time, so it is added to the finished rules, and this must come
    // before Apply.
    confinement.AllowConnect(display);
    const std::string report = InChild([&] {
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        std::string found;
        Expect(found, Connects(display), "the granted port");
        if (Connects(other)) found += "another port: connected\n";
        return found;
    });
    ::close(displayFd);
    ::close(otherFd);
    EXPECT_EQ(report, "");
}

TEST_F(ConfinementTest, SignalsStayInsideTheConfinement) {
    if (platform::confine::LandlockAbi() < 6) GTEST_SKIP() << "the kernel's Landlock has no scopes (ABI < 6)";
    // Forked before the confinement, so this process lies outside it. It only waits, and the
    // parent kills and reaps it at the end.
    const pid_t bystander = ::fork();
    if (bystander == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(bystander, 0);
    const Confinement confinement = RunRules();
    const std::string report = InChild([&] {
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        std::string found;
        // Success is a finding, and so is any failure other than EPERM, since that would not show
        // that the signal was refused.
        if (::kill(bystander, SIGTERM) == 0 || errno != EPERM) found += "a process outside took the signal\n";
        // This child is born after Apply and shares the confinement, so the signal must reach it.
        // That shows that the scope blocks only what lies outside.
        const pid_t own = ::fork();
        if (own == 0) {
            ::pause();
            ::_exit(0);
        }
        Expect(found, ::kill(own, SIGTERM) == 0, "the confined process's own child");
        ::waitpid(own, nullptr, 0);
        return found;
    });
    ::kill(bystander, SIGKILL);
    ::waitpid(bystander, nullptr, 0);
    EXPECT_EQ(report, "");
}

}  // namespace
