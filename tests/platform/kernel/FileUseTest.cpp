// Files in use by other programs: held open by a shell, mapped by a helper program.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"
#include "tests/support/ProgramPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

// Runs real programs that keep a file in use and checks that opening it for writing and deleting
// it are refused until they end. OtherProgram starts a command, waits for its "ready" line, and
// kills and reaps it in End() or the destructor. The test has to check Ready() first, because a
// program that failed to start would hold nothing. posix_spawnp takes this environment, so the
// programs see the same variables as the test.
extern char** environ;

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// Another program, started for the test, that uses a file until it is killed; it prints
// "ready" once it does, so that the test never looks too early.
class OtherProgram {
public:
    explicit OtherProgram(std::vector<std::string> argv) {
        int out[2];
        // With O_CLOEXEC the program inherits only the copy made as its standard output. If it
        // exits early, the read below therefore meets the end of the pipe and does not hang.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> pointers;
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        // A failed start leaves pid_ at -1, which skips the read loop and makes End() do nothing.
        if (posix_spawnp(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char text[6] = {};
        std::size_t got = 0;
        // A pipe may deliver the line in parts, so the loop collects up to the six bytes of
        // "ready" and its newline.
        while (pid_ > 0 && got < sizeof text) {
            ssize_t n = ::read(out[0], text + got, sizeof text - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(out[0]);
        ready_ = std::string(text, got) == "ready\n";
    }
    ~OtherProgram() { End(); }

    bool Ready() const { return ready_; }
    // The wait after the kill makes sure the process has gone and released its file. Setting pid_
    // to -1 makes a second call harmless, such as the destructor's after an explicit End().
    void End() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

using FileUseTest = MachineFixture;

TEST_F(FileUseTest, FileUsedByAnotherProgramCannotBeWrittenUntilItLetsGo) {
    struct Case {
        const char* how;
        std::vector<std::string> argv;
    };
    const std::string path = C("busy.dll").string();
    // The shell replaces itself with sleep, so descriptor 3 stays open in the very process whose
    // pid is killed later. The second "sh" fills $0, which makes the path $1.
    const std::vector<Case> cases = {
        {"held open by a shell", {"sh", "-c", "exec 3<\"$1\"; echo ready; exec sleep 60", "sh", path}},
        {"mapped, its descriptor closed", {test_support::MapHolderPath(), path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WriteHostFile(C("busy.dll"), "code");
        OtherProgram holder(c.argv);
        ASSERT_TRUE(holder.Ready());

        // The detour through WINDOWS and the upper case still lead to the same host file.
        EXPECT_EQ(File::Create("C:\\WINDOWS\\..\\BUSY.DLL", GENERIC_WRITE, CREATE_ALWAYS).Error(),
                  ERROR_SHARING_VIOLATION);
        EXPECT_EQ(DeleteFile("C:\\busy.dll"), ERROR_SHARING_VIOLATION);
        EXPECT_TRUE(File::Create("C:\\busy.dll", GENERIC_READ, OPEN_EXISTING));
        // The refusal comes before the truncation that CREATE_ALWAYS would do.
        EXPECT_EQ(ReadHostFile(C("busy.dll")), "code");

        holder.End();
        auto file = File::Create("C:\\busy.dll", GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_TRUE(file);
        file->Close();
        // Once the holder has gone, CREATE_ALWAYS empties the file.
        EXPECT_EQ(ReadHostFile(C("busy.dll")), "");
    }
}

}  // namespace
}  // namespace platform::kernel::test
