// Destinations in use: the new content waits beside them in a temporary file named in
// WININIT.INI, and the restart of the machine puts it in place.
#include "InstallRun.h"
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

// Another process that holds files open, as a running program holds its DLLs.
class FileHolder {
public:
    // Starts a shell that opens each file for reading on its own descriptor, from 3 upwards
    // because 0 to 2 are the standard streams. For two files the script is "exec 3<'first'; exec
    // 4<'second'; echo ready > 'marker'; exec sleep 60". Paths stand in single quotes and so must
    // not hold one themselves.
    explicit FileHolder(const std::vector<fs::path>& files) {
        std::string script;
        int fd = 3;
        for (const fs::path& file : files) script += "exec " + std::to_string(fd++) + "<'" + file.string() + "'; ";
        const fs::path ready = fs::temp_directory_path() / ("holder-" + std::to_string(::getpid()));
        // exec turns the shell itself into the sleep, so the open descriptors and the process
        // number stay the same, and killing pid_ closes the files. The 60 seconds bound how long a
        // holder can outlast a test that crashed.
        script += "echo ready > '" + ready.string() + "'; exec sleep 60";
        std::vector<std::string> arguments = {"/bin/sh", "-c", script};
        std::vector<char*> argv;
        // These pointers lead into the strings of arguments, which must stay unchanged until the
        // spawn is done.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
        // The files count as in use only once the holder has opened them.
        for (int i = 0; i < 500 && e2e::ReadHostFile(ready).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The marker's name depends only on this process, so one left behind would make the next
        // holder seem ready too early.
        fs::remove(ready);
    }
    ~FileHolder() { Release(); }

    // May be called early by a test and again by the destructor. The reset to 0 makes the second
    // call do nothing; kill with 0 would signal the test's own process group.
    void Release() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// Adds the tool that plays the machine's restart to the installation runs.
class BusyFile : public InstallRun {
protected:
    // Runs the tool on the test's machine directory with the given verb. Error output is folded
    // into stdOut, so a failed restart can show its message in the assertion.
    e2e::RunResult SetupMachine(const std::string& verb) {
        const fs::path out = run_.Root() / "tool.txt";
        const std::string command = "'" + test_support::SetupMachinePath() + "' '" + run_.MachineDir().string() + "' " +
                                    verb + " > '" + out.string() + "' 2>&1";
        e2e::RunResult result;
        result.exitCode = WEXITSTATUS(std::system(command.c_str()));
        result.stdOut = ReadHostFile(out);
        return result;
    }
};

TEST_F(BusyFile, NewContentWaitsForTheRestartAndThenReplacesTheOldFile) {
    Media("foo.dll", "new dll");
    Media("foo.exe", "new exe");
    run_.WriteDriveCFile("App/foo.dll", "old dll");
    run_.WriteDriveCFile("App/foo.exe", "old exe");
    // An unrelated file that happens to have the first temporary name stays as it is.
    run_.WriteDriveCFile("App/foo.tmp", "unrelated");
    // Must exist before the script runs, for a destination counts as in use only while another
    // process has it open.
    FileHolder holder({C("App/foo.dll"), C("App/foo.exe")});

    RunClean({"copy 'foo.dll' 'C:\\App\\foo.dll'", "copy 'foo.exe' 'C:\\App\\foo.exe'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/foo.dll")), "old dll");
    EXPECT_EQ(ReadHostFile(C("App/foo.exe")), "old exe");
    EXPECT_EQ(ReadHostFile(C("App/foo.tmp")), "unrelated");
    // Both destinations would take foo.tmp, which is occupied. The first therefore gets foo~2.tmp,
    // and the second, finding that taken as well, foo~3.tmp.
    EXPECT_EQ(ReadHostFile(C("App/foo~2.tmp")), "new dll");
    EXPECT_EQ(ReadHostFile(C("App/foo~3.tmp")), "new exe");
    const std::vector<std::string> log = {
        "OpenDestFile(C:\\App\\foo.dll) temp: C:\\App\\foo~2.tmp",
        "Copied D:\\foo.dll to C:\\App\\foo.dll (7 bytes)",
        "OpenDestFile(C:\\App\\foo.exe) temp: C:\\App\\foo~3.tmp",
        "Copied D:\\foo.exe to C:\\App\\foo.exe (7 bytes)",
    };
    EXPECT_EQ(LogLines(), log);
    // Each line reads destination=temporary, in the order of the copies.
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.INI")),
              "[Rename]\r\nC:\\App\\foo.dll=C:\\App\\foo~2.tmp\r\nC:\\App\\foo.exe=C:\\App\\foo~3.tmp\r\n");

    const e2e::RunResult pending = SetupMachine("pending");
    EXPECT_EQ(pending.exitCode, 0);
    EXPECT_EQ(pending.stdOut, "C:\\App\\foo.dll <- C:\\App\\foo~2.tmp\nC:\\App\\foo.exe <- C:\\App\\foo~3.tmp\n");

    // The files are let go first, as the programs using them end when a real machine restarts.
    holder.Release();
    const e2e::RunResult restart = SetupMachine("restart");
    EXPECT_EQ(restart.exitCode, 0) << restart.stdOut;
    EXPECT_EQ(ReadHostFile(C("App/foo.dll")), "new dll");
    EXPECT_EQ(ReadHostFile(C("App/foo.exe")), "new exe");
    EXPECT_FALSE(fs::exists(C("App/foo~2.tmp")));
    EXPECT_FALSE(fs::exists(C("windows/WININIT.INI")));
    EXPECT_TRUE(fs::exists(C("windows/WININIT.BAK")));
    // The list was renamed to WININIT.BAK, so a second restart has nothing left to do.
    EXPECT_EQ(SetupMachine("pending").stdOut, "");
}

// The restart splits a [Rename] line at its first "=": such a name is written in its 8.3 form.
TEST_F(BusyFile, ANameHoldingAnEqualsSignWaitsUnderItsShortName) {
    Media("x=y.dll", "new dll");
    run_.WriteDriveCFile("App/x=y.dll", "old dll");
    FileHolder holder({C("App/x=y.dll")});

    RunClean({"copy 'x=y.dll' 'C:\\App\\x=y.dll'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/x=y.dll")), "old dll");
    // Written in full, the line would be split after "C:\App\x" and name the wrong destination.
    // The temporary on the right may keep its "=", because only the first one counts.
    EXPECT_EQ(ReadHostFile(C("windows/WININIT.INI")), "[Rename]\r\nC:\\App\\X_Y~1.DLL=C:\\App\\x=y.tmp\r\n");

    holder.Release();
    const e2e::RunResult restart = SetupMachine("restart");
    EXPECT_EQ(restart.exitCode, 0) << restart.stdOut;
    EXPECT_EQ(ReadHostFile(C("App/x=y.dll")), "new dll");
    EXPECT_FALSE(fs::exists(C("App/x=y.tmp")));
}

TEST_F(BusyFile, ABusyFileWhoseRenameLineCannotBeWrittenLeavesNoTemporary) {
    Media("foo.dll", "new dll");
    run_.WriteDriveCFile("App/foo.dll", "old dll");
    // A directory in the place of WININIT.INI: no line can be written to it.
    fs::create_directories(C("windows/WININIT.INI"));
    FileHolder holder({C("App/foo.dll")});

    // Run rather than RunClean, since the command is expected to fail.
    const e2e::RunResult result = Run({"copy 'foo.dll' 'C:\\App\\foo.dll'", "docopies", "exit"});
    EXPECT_NE(result.exitCode, 0) << result.stdErr;
    EXPECT_EQ(ReadHostFile(C("App/foo.dll")), "old dll");
    EXPECT_FALSE(fs::exists(C("App/foo.tmp")));
    // Counts the entries of the directory, so a temporary under any name would be noticed, not
    // just foo.tmp.
    EXPECT_EQ(std::distance(fs::directory_iterator(C("App")), fs::directory_iterator()), 1);
}

TEST_F(BusyFile, VercopyOntoAFileInUseInTheDestinationInstallsNothing) {
    Media("v.dll", "new");
    run_.WriteDriveCFile("App/v.dll", "old");
    FileHolder holder({C("App/v.dll")});
    // The script writes DIALOGSTATUS to a file, as the test cannot look into the variables of the
    // finished process. The line ".." ends the text for writefile.
    RunClean({"vercopy 'D:\\v.dll' 'C:\\App\\v.dll' delsrc", "writefile 'C:\\status.txt' 'w'", "%DIALOGSTATUS%", ".."});
    EXPECT_EQ(ReadHostFile(C("status.txt")), "1\r\n");
    EXPECT_EQ(ReadHostFile(C("App/v.dll")), "old");
    EXPECT_TRUE(fs::exists(Media("v.dll"))) << "delsrc keeps a source that was not installed";
}

}  // namespace
}  // namespace install::test
