// FindFirstFileA and FindNextFileA: DOS patterns, dot entries, order and errors.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileSystem.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using FileFindTest = MachineFixture;

// Collects the names a pattern finds, in the order the search gives them. When the first call
// fails the list is empty and firstError, if given, tells why; it is set on success too, so a
// caller can reuse one variable.
std::vector<std::string> FindAll(const std::string& pattern, WinError* firstError = nullptr) {
    std::vector<std::string> names;
    FindHandle handle;
    FindData data;
    WinError error = handle.FindFirst(pattern, data);
    if (firstError) *firstError = error;
    if (error != ERROR_SUCCESS) return names;
    do names.push_back(data.fileName);
    while (handle.FindNext(data) == ERROR_SUCCESS);
    // The loop has already met the end once; asking again has to give the same answer and not
    // start over.
    EXPECT_EQ(handle.FindNext(data), ERROR_NO_MORE_FILES);
    return names;
}

// "*.*" also takes names without a dot, and "setup.*" takes plain "setup". "*." takes just names
// without an extension: "README" matches, "read.me" does not. A question mark stands for exactly
// one character here, so it matches neither "ab" nor the empty name.
TEST(DosPatternTest, MatchesAsTheSystemDoes) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"win.ini", "*.*", true},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"win.ini", "*.INI", true},
        {"system.ini", "*.ini", true},
        {"win.ini.bak", "*.ini", false},
        {"setup", "setup.*", true},
        {"setup.exe", "SETUP.*", true},
        {"setupx.exe", "setup.*", false},
        {"a", "?", true},
        {"ab", "?", false},
        {"", "?", false},
        {"abc.txt", "a?c.*", true},
        {"README", "*.", true},
        {"read.me", "*.", false},
        {"x", "*", true},
        {"anything", "a*g", true},
        {"ag", "a*g", true},
        {"file.txt", "FILE.TXT", true},
        {"file.txt", "file.tx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

class FindTest : public MachineFixture {
protected:
    // The base has to set up the machine first, because the files are made on its C drive. The
    // mixed case of the names is deliberate: it lets the tests see both the matching and the
    // sorting.
    void SetUp() override {
        MachineFixture::SetUp();
        fs::create_directory(C("dir"));
        for (const char* name : {"win.ini", "SYSTEM.INI", "setup", "setup.exe", "a", "b.txt"})
            WriteHostFile(C("dir") / name, "12345");
        fs::create_directory(C("dir/Sub"));
    }
};

// Names come back sorted without regard to case, which puts "Sub" between "setup.exe" and
// "SYSTEM.INI". The dot entries go through the pattern like other names: "?" finds "." but not
// "..", and "*." finds both.
TEST_F(FindTest, PatternsTable) {
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\dir\\*.*", {".", "..", "a", "b.txt", "setup", "setup.exe", "Sub", "SYSTEM.INI", "win.ini"}},
        {"C:\\DIR\\*.INI", {"SYSTEM.INI", "win.ini"}},
        {"C:\\dir\\setup.*", {"setup", "setup.exe"}},
        {"C:\\dir\\?", {".", "a"}},
        {"C:\\dir\\b.txt", {"b.txt"}},
        {"C:/dir/*.", {".", "..", "a", "setup", "Sub"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindAll(c.pattern), c.names) << c.pattern;
}

TEST_F(FindTest, DotEntriesOnlyBelowTheRoot) {
    // The root has no parent, so neither dot entry may appear there; in a directory below it they
    // come first.
    auto names = FindAll("C:\\*.*");
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names.front(), ".");
    EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);

    FindHandle handle;
    FindData data;
    ASSERT_EQ(handle.FindFirst("C:\\dir\\*", data), ERROR_SUCCESS);
    EXPECT_EQ(data.fileName, ".");
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_EQ(handle.FindNext(data), ERROR_SUCCESS);
    EXPECT_EQ(data.fileName, "..");
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FindTest, DataOfAnEntry) {
    WriteHostFile(C("dir/.profile"), "");
    WriteHostFile(C("dir/Long File Name.text"), "");
    FindHandle handle;
    FindData data;
    ASSERT_EQ(handle.FindFirst("C:\\dir\\win.ini", data), ERROR_SUCCESS);
    // The five bytes are the "12345" that SetUp wrote.
    EXPECT_EQ(data.size, 5u);
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(data.lastWriteTime.ticks, 0u);
    EXPECT_EQ(data.alternateFileName, "");
    // FindFirst on a handle that is already open starts a new search, so one handle serves all the
    // lookups here.
    ASSERT_EQ(handle.FindFirst("C:\\dir\\long*", data), ERROR_SUCCESS);
    // The short name drops the spaces, keeps six letters in capitals, adds ~1 and cuts the
    // extension to three letters. A name that already fits, like win.ini, gets an empty one.
    EXPECT_EQ(data.alternateFileName, "LONGFI~1.TEX");
    ASSERT_EQ(handle.FindFirst("C:\\dir\\.profile", data), ERROR_SUCCESS);
    // A leading dot, the host's sign for a hidden file, becomes the hidden attribute.
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_EQ(handle.FindFirst("C:\\dir\\sub", data), ERROR_SUCCESS);
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.fileName, "Sub");
}

// A missing directory and a missing drive both give the path error, while an existing directory
// without a match gives the file error.
TEST_F(FindTest, Errors) {
    WinError error = ERROR_SUCCESS;
    FindAll("C:\\none\\*.*", &error);
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    FindAll("C:\\dir\\*.xyz", &error);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    FindAll("Q:\\*.*", &error);
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    FindHandle handle;
    FindData data;
    // A handle that has not begun a search is an error of its own, distinct from a search that has
    // run out.
    EXPECT_EQ(handle.FindNext(data), ERROR_INVALID_HANDLE);
    ASSERT_EQ(handle.FindFirst("C:\\dir\\a", data), ERROR_SUCCESS);
    EXPECT_EQ(handle.FindNext(data), ERROR_NO_MORE_FILES);
    handle.Close();
    EXPECT_FALSE(handle.IsOpen());
}

TEST_F(FindTest, RelativePatternUsesTheCurrentDirectory) {
    ASSERT_EQ(SetCurrentDirectory("C:\\dir"), ERROR_SUCCESS);
    EXPECT_EQ(FindAll("*.ini"), (std::vector<std::string>{"SYSTEM.INI", "win.ini"}));
    // Without a backslash after the colon the pattern is relative to the current directory of
    // drive C, so it searches C:\dir and not the root.
    EXPECT_EQ(FindAll("C:*.exe"), (std::vector<std::string>{"setup.exe"}));
}

}  // namespace
}  // namespace platform::kernel::test
