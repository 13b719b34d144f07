// Starting programs: the kinds of program and their errors, what the child gets, waiting
// and WinExec's results.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/Environment.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Process.h"

#include <unistd.h>

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// A machine with a working directory C:\WORK and helpers that put programs on it.
class ProcessTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        fs::create_directories(C("WORK"));
        // Programs inherit this directory, so the files that scripts write by a relative name land
        // in C:\WORK, where the tests read them.
        ASSERT_EQ(SetCurrentDirectory("C:\\WORK"), ERROR_SUCCESS);
    }
    void TearDown() override {
        // The runner is set by a free function and not held by the fixture, so tests that name one
        // rely on this to undo it.
        SetExeRunner("");
        MachineFixture::TearDown();
    }

    static void WriteScript(const fs::path& path, const std::string& body) {
        fs::create_directories(path.parent_path());
        WriteHostFile(path, "#!/bin/sh\n" + body);
        // Adds the run bit; without it a start fails with ERROR_ACCESS_DENIED, as the
        // ScriptWithoutRunBit case shows.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }

    // Starts the command line and waits for it; the exit code, or the start's error.
    static std::uint32_t RunToEnd(const std::string& commandLine, WinError& error) {
        auto process = CreateProcess(commandLine);
        error = process.Error();
        // A failed start also returns 0, the same as a program that ended well, so callers have to
        // look at error before they trust the exit code.
        if (!process) return 0;
        EXPECT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
        return process->ExitCode();
    }
};

// One command line and the code its start must fail with. The name becomes part of the test's
// name, where googletest allows just letters, digits and underscores.
struct StartErrorCase {
    const char* name;
    const char* commandLine;
    WinError error;
};

// Puts one file of each refused kind on C:, so that the cases differ in their command line alone.
// No runner is set, which is what makes win.exe fail here.
class ProcessStartError : public ProcessTest, public ::testing::WithParamInterface<StartErrorCase> {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        WriteHostFile(C("text.exe"), "not a program");
        WriteHostFile(C("empty.exe"), "");
        WriteHostFile(C("win.exe"), "MZ\x90");
        WriteHostFile(C("noexec.sh"), "#!/bin/sh\n");
        fs::copy_file("/bin/true", C("elf.exe"));
        // All permissions go first and then reading is given back. The copy is thus a readable,
        // valid host program that lacks nothing but the run bit, so the error can come from that
        // alone.
        fs::permissions(C("elf.exe"), fs::perms::all, fs::perm_options::remove);
        fs::permissions(C("elf.exe"), fs::perms::owner_read, fs::perm_options::add);
        fs::create_directories(C("folder.exe"));
    }
};

TEST_P(ProcessStartError, GivesTheSystemsCode) {
    auto process = CreateProcess(GetParam().commandLine);
    EXPECT_FALSE(process);
    EXPECT_EQ(process.Error(), GetParam().error);
}

// A missing file in an existing directory gives ERROR_FILE_NOT_FOUND, while a missing directory or
// drive gives ERROR_PATH_NOT_FOUND. The EmptyFile case names "C:\empty" without an extension, so
// it also depends on ".exe" being added to reach empty.exe.
INSTANTIATE_TEST_SUITE_P(
    Codes, ProcessStartError,
    ::testing::Values(StartErrorCase{"Missing", "nosuch arg", ERROR_FILE_NOT_FOUND},
                      StartErrorCase{"Empty", "   ", ERROR_FILE_NOT_FOUND},
                      StartErrorCase{"MissingInDirectory", "C:\\nosuch.exe", ERROR_FILE_NOT_FOUND},
                      StartErrorCase{"MissingDirectory", "C:\\nodir\\x.exe /s", ERROR_PATH_NOT_FOUND},
                      StartErrorCase{"MissingDrive", "Q:\\x.exe", ERROR_PATH_NOT_FOUND},
                      StartErrorCase{"Directory", "C:\\folder.exe", ERROR_ACCESS_DENIED},
                      StartErrorCase{"ElfWithoutRunBit", "C:\\elf.exe", ERROR_ACCESS_DENIED},
                      StartErrorCase{"ScriptWithoutRunBit", "C:\\noexec.sh", ERROR_ACCESS_DENIED},
                      StartErrorCase{"Text", "C:\\text.exe", ERROR_BAD_EXE_FORMAT},
                      StartErrorCase{"EmptyFile", "C:\\empty", ERROR_BAD_EXE_FORMAT},
                      StartErrorCase{"WindowsProgramWithoutRunner", "\"C:\\win.exe\" /q", ERROR_BAD_EXE_FORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessTest, HostProgramGetsArgumentsEnvironmentAndDirectoryWithoutAShell) {
    // The script prints its arguments one to a line in brackets, which makes the boundaries
    // between them visible, then the variables, and ends with 7 to show that the exit code comes
    // through.
    WriteScript(D("tools/show.sh"),
                "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > out.txt\n"
                "printf '%s|%s|%s|%s|%s\\n' \"$FOO\" \"$PATH\" \"$WINEPATH\" \"${HOME-no home}\" \"$PWD\" >> out.txt\n"
                "exit 7\n");
    // The host environment has no HOME, so "no home" in the output proves that nothing leaks in
    // from the environment of the test process.
    options_.hostEnvironment = {"PATH=/usr/bin:/bin"};
    // Changed options take effect when the machine is opened again. The current directory and FOO
    // are set after that, so that they belong to the reopened machine.
    Reopen();
    ASSERT_EQ(SetCurrentDirectory("C:\\WORK"), ERROR_SUCCESS);
    SetEnvironmentVariable("FOO", "bar");
    WinError error = ERROR_SUCCESS;
    const std::uint32_t exitCode =
        RunToEnd(R"(D:\tools\show.sh plain "two words" a\"q a;touch${IFS}hit $(touch${IFS}hit) `touch hit`)", error);
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(exitCode, 7u);
    // The escaped quote arrives as a plain one, and the backquoted text is split at its blank into
    // two arguments. PATH stays the host's, while the machine's own search path is handed over as
    // WINEPATH.
    EXPECT_EQ(ReadHostFile(C("WORK/out.txt")),
              "[plain]\n[two words]\n[a\"q]\n[a;touch${IFS}hit]\n[$(touch${IFS}hit)]\n[`touch]\n[hit`]\n"
              "bar|/usr/bin:/bin|C:\\WINDOWS;C:\\WINDOWS\\COMMAND|no home|" +
                  fs::canonical(C("WORK")).string() + "\n");
    // Had a shell read the command line, one of the touch commands would have made this file in
    // the working directory.
    EXPECT_FALSE(fs::exists(C("WORK/hit")));
}

TEST_F(ProcessTest, UnquotedNameWithBlanksIsTriedUpToEachBlank) {
    // The candidates for the line below are "C:\Program", then "C:\Program Files\My", then
    // "C:\Program Files\My Tool\run.sh". The last one exists, so what follows it becomes the
    // arguments.
    WriteScript(C("Program Files/My Tool/run.sh"), "printf '%s\\n' \"$@\" > args.txt\n");
    WinError error = ERROR_SUCCESS;
    RunToEnd("C:\\Program Files\\My Tool\\run.sh first second", error);
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(ReadHostFile(C("WORK/args.txt")), "first\nsecond\n");
    // The first name tried gives the error when none is found.
    RunToEnd("C:\\nodir\\My Tool.exe", error);
    // The first candidate is "C:\nodir\My", whose directory is missing, hence the path error and
    // not the file error.
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
}

TEST_F(ProcessTest, WindowsProgramRunsThroughTheRunnerWithTheHostsAndTheMachinesVariables) {
    WriteScript(temporary_ / "runner/run-wine",
                "printf '%s\\n' \"$@\" > runner.txt\n"
                "printf '%s|%s|%s\\n' \"$FOO\" \"$windir\" \"$PATH\" >> runner.txt\n");
    WriteHostFile(D("SETUPHLP.EXE"), "MZ\x90");
    // FOO is set on both sides to show which wins: the machine's "bar" replaces the host's value,
    // but PATH keeps the host's value because the runner is a host program.
    options_.hostEnvironment = {"FOO=host value", "PATH=/usr/bin:/bin"};
    Reopen();
    ASSERT_EQ(SetCurrentDirectory("C:\\WORK"), ERROR_SUCCESS);
    SetEnvironmentVariable("FOO", "bar");
    // The runner's text is split at blanks, and extra blanks make no empty arguments. Its own
    // options come before the program, so "--quiet" is the first argument the script sees.
    SetExeRunner(" " + (temporary_ / "runner/run-wine").string() + "  --quiet ");
    WinError error = ERROR_SUCCESS;
    EXPECT_EQ(RunToEnd("setuphlp /s \"x y\"", error), 0u);
    ASSERT_EQ(error, ERROR_SUCCESS);
    // The program is passed as its host path, with the real case of the file name, and "x y"
    // remains one argument.
    EXPECT_EQ(ReadHostFile(C("WORK/runner.txt")),
              "--quiet\n" + D("SETUPHLP.EXE").string() + "\n/s\nx y\nbar|C:\\WINDOWS|/usr/bin:/bin\n");

    // The program itself still exists here; the error is about the runner.
    SetExeRunner((temporary_ / "runner/missing").string());
    EXPECT_EQ(CreateProcess("setuphlp").Error(), ERROR_FILE_NOT_FOUND);
}

// An MZ header whose new header is a PE file header with the machine and characteristics.
std::string PeHeader(std::uint16_t machine, std::uint16_t characteristics) {
    // A DOS header is 64 bytes long, and the field at 0x3C holds the offset of the new header. The
    // value 0x40 puts that header directly behind it.
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x40;
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // keep just "PE".
    std::string header("PE\0\0", 4);
    header += std::string(20, '\0');
    // Offsets count from the signature: the machine is at 4 and the characteristics at 22, both
    // with the low byte first. For 0x014C that is 0x4C, then 0x01.
    header[4] = static_cast<char>(machine & 0xFF);
    header[5] = static_cast<char>(machine >> 8);
    header[22] = static_cast<char>(characteristics & 0xFF);
    header[23] = static_cast<char>(characteristics >> 8);
    return image + header;
}

// The runner is asked only for what Windows' loader would start: a DLL, an image not marked
// executable or one of another machine fails as CreateProcess fails (193; WinExec: 11).
TEST_F(ProcessTest, ImagesWindowsRefusesNeverReachTheRunner) {
    WriteScript(temporary_ / "runner/run-wine", "echo ran >> runner.txt\n");
    SetExeRunner((temporary_ / "runner/run-wine").string());
    struct Case {
        const char* name;
        std::string image;
        bool runs;
    };
    // The refused rows change one thing at a time where they can: 0x2102 adds the DLL bit 0x2000,
    // 0x0100 lacks the executable bit 0x0002, and the last two name another machine than 0x014C. A
    // bare MZ file without a PE header still goes to the runner.
    for (const Case& row : std::vector<Case>{{"program.exe", PeHeader(0x014C, 0x0102), true},
                                             {"dos.exe", "MZ\x90", true},
                                             {"library.dll", PeHeader(0x014C, 0x2102), false},
                                             {"object.exe", PeHeader(0x014C, 0x0100), false},
                                             {"wide.exe", PeHeader(0x8664, 0x0022), false},
                                             {"arm.exe", PeHeader(0x01C0, 0x0102), false}}) {
        // Removes the trace of the previous row, so that the file's existence speaks for this row
        // alone.
        fs::remove(C("WORK/runner.txt"));
        WriteHostFile(C(std::string("WORK/") + row.name), row.image);
        WinError error = ERROR_SUCCESS;
        // Waits for the end, so the runner's file is complete before it is looked for. The exit
        // code does not matter here.
        RunToEnd(row.name, error);
        EXPECT_EQ(error, row.runs ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT) << row.name;
        EXPECT_EQ(fs::exists(C("WORK/runner.txt")), row.runs) << row.name;
        // A row that runs is left out because WinExec would start the runner again without waiting
        // for it.
        if (!row.runs) {
            EXPECT_EQ(WinExec(row.name, 1), 11u) << row.name;
        }
    }
}

TEST_F(ProcessTest, WaitTimesOutWhileTheProgramRuns) {
    // The program runs until the file "stop" appears, so the test decides when it ends and the
    // timeouts do not depend on the speed of the host.
    WriteScript(C("WORK/slow.sh"), "while [ ! -e stop ]; do /bin/sleep 0.01; done\nexit 3\n");
    auto process = CreateProcess("slow.sh");
    ASSERT_TRUE(process);
    // A timeout of 0 asks for the state without blocking.
    EXPECT_EQ(process->Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(process->Wait(20), WAIT_TIMEOUT);
    EXPECT_EQ(process->ExitCode(), STILL_ACTIVE);
    WriteHostFile(C("WORK/stop"), "");
    EXPECT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(process->ExitCode(), 3u);
    process->Close();
    // After Close there is nothing left to wait for, so the earlier success is not repeated.
    EXPECT_EQ(process->Wait(0), WAIT_FAILED);
}

TEST_F(ProcessTest, ProgramEndedByASignalReportsItAsAShellDoes) {
    WriteScript(C("WORK/killed.sh"), "kill -9 $$\n");
    WinError error = ERROR_SUCCESS;
    // 128 plus the signal number: SIGKILL is 9, which gives 137.
    EXPECT_EQ(RunToEnd("killed.sh", error), 128u + 9u);
}

TEST_F(ProcessTest, WinExecKeepsItsOwnResultConvention) {
    WriteScript(C("WORK/ok.sh"), "printf started > started.txt\n");
    WriteHostFile(C("WORK/win.exe"), "MZ");
    WriteHostFile(C("WORK/text.exe"), "text");
    // WinExec returns one number for both outcomes: above 31 the program was started, otherwise
    // the value is an error code.
    EXPECT_GT(WinExec("ok.sh", 1), 31u);
    // WinExec does not wait; the program shows that it ran before the machine goes.
    for (int attempt = 0; attempt < 500 && ReadHostFile(C("WORK/started.txt")).empty(); ++attempt) ::usleep(10 * 1000);
    EXPECT_EQ(ReadHostFile(C("WORK/started.txt")), "started");
    EXPECT_EQ(WinExec("missing.exe", 1), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("C:\\nodir\\x.exe", 1), ERROR_PATH_NOT_FOUND);
    // The bad format code is 11 here, where CreateProcess gives 193 for the same kinds of file.
    EXPECT_EQ(WinExec("win.exe", 1), ERROR_BAD_FORMAT);
    EXPECT_EQ(WinExec("text.exe", 1), ERROR_BAD_FORMAT);
}

}  // namespace
}  // namespace platform::kernel::test
