/*
 * Supplies the LZ tests with file times, SZDD input and reference tools. Inputs are either built
 * by hand, from SzddHeader and literal groups, or made by mscompress; msexpand gives a second
 * opinion on the expansion. Both tools run through RunProgram, which waits for the child, so their
 * output files are complete when it returns. The generated contents depend only on their
 * arguments, so a failing test can be repeated.
 */
#include "tests/platform/lz/LzMachine.h"

#include <cstdlib>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::lz::test {

namespace fs = std::filesystem;

void LzMachine::SetModified(const fs::path& path, std::time_t seconds) {
    // The two entries are access and modification time; both get the same whole second.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::time_t LzMachine::Modified(const fs::path& path) {
    struct stat status {};
    // A failed stat gives 0, so a test should expect some other time, or a missing file would
    // pass.
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mtim.tv_sec;
}

bool LzMachine::HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        // Empty entries of PATH, which by convention mean the current directory, are skipped.
        if (!directory.empty() && ::access((fs::path(directory) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

namespace {

// Runs a program found on PATH with the given standard input and output (none: inherited).
bool RunProgram(const std::vector<std::string>& arguments, const fs::path& input = {}, const fs::path& output = {}) {
    std::vector<char*> argv;
    // The spawn call wants char*, hence the cast. The pointers lead into arguments, which must
    // outlive the call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Descriptors 0 and 1 are opened in the child; the test's own input and output are untouched.
    if (!input.empty()) ::posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    if (!output.empty())
        ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Death by a signal counts as failure, like an exit code other than 0.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

fs::path LzMachine::Mscompress(const fs::path& file) {
    // mscompress refuses to overwrite its output.
    fs::path compressed = file.string() + "_";
    fs::remove(compressed);
    EXPECT_TRUE(RunProgram({"mscompress", file.string()})) << "mscompress " << file;
    return compressed;
}

std::string LzMachine::Msexpand(const fs::path& file) const {
    const fs::path output = temporary_ / "msexpand.out";
    EXPECT_TRUE(RunProgram({"msexpand"}, file, output)) << "msexpand " << file;
    std::string content = ReadHostFile(output);
    fs::remove(output);
    return content;
}

void LzMachine::WriteLongFile(const std::filesystem::path& path, const std::string& head, std::uint64_t size) {
    WriteHostFile(path, head);
    // Growing the file adds the zeros. A size below that of head would cut it instead.
    std::filesystem::resize_file(path, size);
}

std::string LzMachine::SzddHeader(std::uint32_t length, char algorithm) {
    std::string header("SZDD\x88\xF0\x27\x33", 8);
    header += algorithm;
    header += '\0';  // the missing last character of the name: not stored
    // The length is stored lowest byte first: 5000 (0x1388) becomes 88 13 00 00.
    for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>((length >> shift) & 0xFF);
    return header;
}

std::string LzMachine::LiteralSzdd(const std::string& data) {
    std::string file = SzddHeader(static_cast<std::uint32_t>(data.size()));
    // The last group may be short and still gets a full flag byte: 10 bytes of data make groups of
    // 8 and 2, 26 bytes with the header. Empty data gives the header alone.
    for (std::size_t i = 0; i < data.size(); i += 8) {
        file += '\xFF';
        file += data.substr(i, 8);
    }
    return file;
}

std::string LzMachine::RandomBytes(std::size_t size, std::uint32_t seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes with every
    // library.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string LzMachine::RepetitiveText(std::size_t size) {
    static const char* const words[] = {"DEVICE=", "C:\\WINDOWS\\", "SYSTEM.INI",         "[boot]", "\r\n",
                                        "    ",    "vtdi.386",      "shell=Explorer.exe", "=",      "0x0300"};
    std::string text;
    // Steps of 7 through ten words visit each before repeating, and i / 13 shifts the order now
    // and then: i = 12 gives word 4, i = 13 gives (91 + 1) % 10 = 2.
    for (std::size_t i = 0; text.size() < size; ++i) text += words[(i * 7 + i / 13) % (sizeof words / sizeof words[0])];
    // The last word may overshoot; it is cut to the exact size.
    text.resize(size);
    return text;
}

}  // namespace platform::lz::test
