// The reader and writer against files that Wine itself writes, and a machine's registry
// seen by Wine's reg tool. Skipped with a message where Wine is not installed.
#include "RegistryFixture.h"

#include "platform/registry/WineRegistryFile.h"
#include "platform/registry/WineRegistrySync.h"
#include "tests/support/HostFile.h"
#include "tests/support/Utf16.h"

#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace platform::registry::testing {
namespace {

namespace fs = std::filesystem;
using test_support::ReadHostFile;
using test_support::Utf16Text;

// Runs the reader, the writer and the registry exchange against a real Wine started as child
// processes. The first test lets Wine fill a prefix, waits for its server to end, then parses the
// saved files, writes them back and compares text and values. The second moves a key from the
// registry to Wine and back, with a change made under Wine in between. Both depend on the order of
// run, wait, read, because the files on disk are complete only once the server has ended.
constexpr const char* kNoWine =
    "wine is not installed; apt-get install wine64 wine (scripts/wine-check.sh) runs these tests";

// Walks PATH much as execvp does. The two programs may lie in different directories, so each has
// its own flag and the answer comes after the whole walk. An unset PATH counts as empty and gives
// false.
bool WineInstalled() {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    std::string directory;
    bool wine = false;
    bool server = false;
    while (std::getline(directories, directory, ':')) {
        wine = wine || ::access((fs::path(directory) / "wine").c_str(), X_OK) == 0;
        server = server || ::access((fs::path(directory) / "wineserver").c_str(), X_OK) == 0;
    }
    return wine && server;
}

// Runs a Wine program in the prefix without a shell; returns its exit code and output.
int RunWine(const fs::path& prefix, std::vector<std::string> arguments, std::string* output = nullptr) {
    int pipeEnds[2];
    // The pipe must exist before the fork so that both processes hold its ends. Failure here gives
    // -1, which no exit code can equal.
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    // The child sends only its standard output into the pipe; error output still goes to the
    // test's own. The environment is changed after the fork, so the test process keeps its own.
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::setenv("WINEPREFIX", prefix.c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::unsetenv("DISPLAY");
        // execvp wants writable pointers and a null at the end. They point into the by-value
        // arguments, which live until the program is replaced. Without a shell, quotes and
        // backslashes reach the program as written. If exec fails, the child leaves with 127.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its copy of the write end by now; while it stayed open, read would
    // never report the end of the output.
    std::string text;
    char buffer[4096];
    ssize_t length;
    while ((length = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(length));
    ::close(pipeEnds[0]);
    // Waiting comes after reading: a child with more output than the pipe holds would block in its
    // write and never exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (output != nullptr) *output = text;
    // A program ended by a signal has no exit code and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server saves the registry when it ends.
void WaitForServer(const fs::path& prefix) { RunWine(prefix, {"wineserver", "-w"}); }

// Compares key and name exactly, case included. The result points into the given file and is valid
// only as long as that file lives; null means that the key or the value is absent.
const WineValue* FindValue(const WineRegistryFile& file, std::u16string_view key, std::u16string_view name) {
    for (const WineKey& candidate : file.keys)
        if (candidate.path == key)
            for (const WineValue& value : candidate.values)
                if (value.name == name) return &value;
    return nullptr;
}

class WineRegistryWine : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // A skip in SetUp also keeps the test body from running.
        if (!WineInstalled()) GTEST_SKIP() << kNoWine;
    }
};

TEST_F(WineRegistryWine, ReadsAndWritesBackTheFilesWineWrites) {
    const fs::path prefix = MachineDir().parent_path() / "prefix";
    // The quotes in the key name make the writer's escaping part of the test.
    const std::string key = "HKLM\\Software\\Tavrin\\Wine \"Test\"";
    // The Accents text is split after \xac because the 5 would otherwise be read as another hex
    // digit. The 120 digits of Blob make 60 bytes of 0xaa, and /ve sets the key's unnamed default
    // value.
    const std::vector<std::vector<std::string>> additions = {
        {"/v", "Plain", "/d", "C:\\MORVANE\\a \"quoted\" word"},
        {"/v", "Accents", "/d",
         "caf\xc3\xa9 \xe2\x82\xac"
         "5 \xd0\x96"},
        {"/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%\\x"},
        {"/v", "List", "/t", "REG_MULTI_SZ", "/d", "one\\0two"},
        {"/v", "Count", "/t", "REG_DWORD", "/d", "42"},
        {"/v", "Blob", "/t", "REG_BINARY", "/d", std::string(120, 'a')},
        {"/ve", "/d", "default"},
    };
    for (const auto& addition : additions) {
        // /f keeps reg from asking before it overwrites. The failure label addition[1] is the
        // value's name, or "/d" for the /ve entry.
        std::vector<std::string> arguments = {"wine", "reg", "add", key};
        arguments.insert(arguments.end(), addition.begin(), addition.end());
        arguments.push_back("/f");
        ASSERT_EQ(RunWine(prefix, arguments), 0) << addition[1];
    }
    ASSERT_EQ(RunWine(prefix, {"wine", "reg", "add", "HKCU\\Software\\Tavrin", "/v", "User", "/d", "yes", "/f"}), 0);
    WaitForServer(prefix);

    for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
        const std::string text = ReadHostFile(prefix / name);
        // An empty text would prove nothing about the round trip.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(WriteWineRegistry(ParseWineRegistry(text)), text) << name;
    }
    const WineRegistryFile system = ParseWineRegistry(ReadHostFile(prefix / "system.reg"));
    const std::u16string path = u"Software\\Tavrin\\Wine \"Test\"";
    // Data is compared as raw bytes: 42 is 0x2a with the low byte first. The count 8 in List keeps
    // the inner nulls, 3 + 1 + 3 + 1 units.
    const struct {
        std::u16string name;
        DWORD type;
        std::string data;
    } expected[] = {
        {u"Plain", REG_SZ, Utf16Text(u"C:\\MORVANE\\a \"quoted\" word")},
        {u"Accents", REG_SZ,
         Utf16Text(u"caf\u00e9 \u20ac"
                   u"5 \u0416")},
        {u"Expand", REG_EXPAND_SZ, Utf16Text(u"%SystemRoot%\\x")},
        {u"List", REG_MULTI_SZ, Utf16Text(std::u16string(u"one\0two\0", 8))},
        {u"Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {u"Blob", REG_BINARY, std::string(60, '\xaa')},
        {u"", REG_SZ, Utf16Text(u"default")},
    };
    for (const auto& value : expected) {
        const WineValue* found = FindValue(system, path, value.name);
        ASSERT_NE(found, nullptr) << std::string(value.name.begin(), value.name.end());
        EXPECT_EQ(found->type, value.type);
        EXPECT_EQ(found->data, value.data);
    }
    // The parsed file is a temporary, so the pointer serves only for the null check within this
    // statement.
    EXPECT_NE(FindValue(ParseWineRegistry(ReadHostFile(prefix / "user.reg")), u"Software\\Tavrin", u"User"), nullptr);
}

TEST_F(WineRegistryWine, AProgramUnderWineSeesTheRegistryAndTheRegistrySeesItsChanges) {
    HKEY client = Create(HKEY_LOCAL_MACHINE, "Software\\Tavrin\\Mavrex\\Client");
    ASSERT_EQ(SetString(client, "InstallDir", "C:\\MORVANE"), 0u);
    EXPECT_EQ(RegCloseKey(client), 0u);
    // Here the registry's side wins, so the key just made must reach the files before Wine starts
    // on the same directory.
    ExchangeWineRegistry(WinePrecedence::Registry);

    std::string output;
    ASSERT_EQ(RunWine(MachineDir(), {"wine", "reg", "query", "HKLM\\Software\\Tavrin\\Mavrex\\Client"}, &output), 0)
        << output;
    EXPECT_NE(output.find("InstallDir    REG_SZ    C:\\MORVANE"), std::string::npos) << output;

    ASSERT_EQ(RunWine(MachineDir(), {"wine", "reg", "add", "HKLM\\Software\\Tavrin\\Mavrex\\Client", "/v", "FromWine",
                                     "/d", "yes", "/f"}),
              0);
    // Until the server ends, the value added may exist only in its memory, and the exchange would
    // miss it.
    WaitForServer(MachineDir());
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tavrin\\Mavrex\\Client", 0, KEY_READ, &key), 0u);
    // The lengths count the terminating null: "yes" is 3 + 1, the path 10 + 1.
    EXPECT_EQ(Read(key, "FromWine"), std::string("yes", 4));
    EXPECT_EQ(Read(key, "InstallDir"), std::string("C:\\MORVANE", 11));
    EXPECT_EQ(RegCloseKey(key), 0u);
    // Wine's own keys came along.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
              0u);
    EXPECT_EQ(RegCloseKey(key), 0u);
}

}  // namespace
}  // namespace platform::registry::testing
