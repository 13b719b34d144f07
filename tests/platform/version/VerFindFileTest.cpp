// VerFindFileA on a machine: where an existing copy is found, where the file should go,
// and the bits about the two.
#include "tests/platform/version/VersionMachine.h"

#include "platform/version/VerFindFile.h"
#include "platform/version/VersionFlags.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::version::test {
namespace {

using VerFindFileTest = VersionMachine;

// Places copies of a DLL on the test machine's drive and checks which one VerFindFileA reports,
// which destination it recommends and which result bits it sets. Most tests go through Find, which
// supplies buffers of ample size, checks the returned lengths and packs the outcome into this
// struct. The test of small buffers calls the function directly, since there the lengths and the
// cut text are what matters.
struct Found {
    std::uint32_t result = 0;
    std::string current;
    std::string destination;
};

// Calls VerFindFileA with room for 260 characters in each buffer. A null windowsDir leaves the
// choice of the Windows directory to the function, which then uses the machine's own, C:\WINDOWS.
Found Find(std::uint32_t flags, const char* name, const char* appDir, const char* windowsDir = nullptr) {
    // Filled beforehand, so an empty result shows that the function wrote the terminator and did
    // not just leave the buffer alone.
    char current[260] = "garbage";
    char destination[260] = "garbage";
    std::uint32_t currentLength = sizeof current;
    std::uint32_t destinationLength = sizeof destination;
    Found found;
    found.result =
        VerFindFileA(flags, name, windowsDir, appDir, current, &currentLength, destination, &destinationLength);
    found.current = current;
    found.destination = destination;
    // The lengths go in as capacities and come back as the size of the text with its terminator,
    // so an empty directory gives 1. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    EXPECT_EQ(currentLength, found.current.size() + 1);
    EXPECT_EQ(destinationLength, found.destination.size() + 1);
    return found;
}

// A private file belongs in the application directory and is looked for there first, then in the
// Windows and the system directory. A shared file belongs in the system directory, and a copy
// there wins over one in the application. VFF_CURNEDEST is set when a copy exists outside the
// destination; with no copy at all the result is 0.
TEST_F(VerFindFileTest, WhereTheCopyIsAndWhereItGoes) {
    struct Case {
        const char* name;
        std::vector<std::string> copies;  // host directories below drive C: holding lib.dll
        std::uint32_t flags;
        std::string current;
        std::string destination;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"private, nowhere", {}, 0, "", "C:\\APP", 0},
        {"private, in the application", {"APP"}, 0, "C:\\APP", "C:\\APP", 0},
        {"private, in the Windows directory", {"windows"}, 0, "C:\\WINDOWS", "C:\\APP", VFF_CURNEDEST},
        {"private, in the system directory", {"windows/system"}, 0, "C:\\WINDOWS\\SYSTEM", "C:\\APP", VFF_CURNEDEST},
        {"private, in the application and the system", {"APP", "windows/system"}, 0, "C:\\APP", "C:\\APP", 0},
        {"private, in the Windows and the system directory",
         {"windows", "windows/system"},
         0,
         "C:\\WINDOWS",
         "C:\\APP",
         VFF_CURNEDEST},
        {"shared, nowhere", {}, VFFF_ISSHAREDFILE, "", "C:\\WINDOWS\\SYSTEM", 0},
        {"shared, in the system directory",
         {"windows/system"},
         VFFF_ISSHAREDFILE,
         "C:\\WINDOWS\\SYSTEM",
         "C:\\WINDOWS\\SYSTEM",
         0},
        {"shared, in the application", {"APP"}, VFFF_ISSHAREDFILE, "C:\\APP", "C:\\WINDOWS\\SYSTEM", VFF_CURNEDEST},
        {"shared, in the application and the system",
         {"APP", "windows/system"},
         VFFF_ISSHAREDFILE,
         "C:\\WINDOWS\\SYSTEM",
         "C:\\WINDOWS\\SYSTEM",
         0},
        {"shared, in the Windows directory",
         {"windows"},
         VFFF_ISSHAREDFILE,
         "C:\\WINDOWS",
         "C:\\WINDOWS\\SYSTEM",
         VFF_CURNEDEST},
    };
    for (const Case& c : cases) {
        // The copies have lower-case names while the search asks for LIB.DLL, so each case with a
        // copy also depends on names being matched without regard to case.
        for (const std::string& directory : c.copies) WriteHostFile(C(directory + "/lib.dll"), "old");
        const Found found = Find(c.flags, "LIB.DLL", "C:\\APP");
        EXPECT_EQ(found.result, c.result) << c.name;
        EXPECT_EQ(found.current, c.current) << c.name;
        EXPECT_EQ(found.destination, c.destination) << c.name;
        // The cases share one machine. A copy left in APP by the second case would be found first
        // in the third, which expects C:\WINDOWS.
        for (const std::string& directory : c.copies) std::filesystem::remove(C(directory + "/lib.dll"));
    }
}

// The case and the trailing backslash of the given directory come back unchanged, in both the
// current directory and the destination.
TEST_F(VerFindFileTest, DirectoriesAreReturnedAsWritten) {
    WriteHostFile(C("APP/lib.dll"), "old");
    const Found found = Find(0, "lib.dll", "c:\\app\\");
    EXPECT_EQ(found.result, 0u);
    EXPECT_EQ(found.current, "c:\\app\\");
    EXPECT_EQ(found.destination, "c:\\app\\");
}

// The same directory written another way is still the destination.
TEST_F(VerFindFileTest, SameDirectoryWrittenDifferentlyIsNoOtherPlace) {
    WriteHostFile(C("windows/system/lib.dll"), "old");
    // The application directory is searched first, so the copy is reported with this spelling and
    // not as C:\WINDOWS\SYSTEM.
    const Found found = Find(0, "lib.dll", "c:\\windows\\.\\SYSTEM");
    EXPECT_EQ(found.result, 0u);
    EXPECT_EQ(found.current, "c:\\windows\\.\\SYSTEM");
}

// A directory called lib.dll does not end the search: it goes on to the Windows directory and
// finds the real file there.
TEST_F(VerFindFileTest, DirectoryOfTheSameNameIsNoCopy) {
    std::filesystem::create_directories(C("APP/lib.dll"));
    WriteHostFile(C("windows/lib.dll"), "old");
    const Found found = Find(0, "lib.dll", "C:\\APP");
    EXPECT_EQ(found.result, VFF_CURNEDEST);
    EXPECT_EQ(found.current, "C:\\WINDOWS");
}

// Both Windows directories hold a copy, so the answer shows that the given one takes the place of
// the machine's own.
TEST_F(VerFindFileTest, GivenWindowsDirectory) {
    std::filesystem::create_directories(C("OTHERWIN"));
    WriteHostFile(C("OTHERWIN/lib.dll"), "old");
    WriteHostFile(C("windows/lib.dll"), "old");
    const Found found = Find(0, "lib.dll", "C:\\APP", "C:\\OTHERWIN");
    EXPECT_EQ(found.result, VFF_CURNEDEST);
    EXPECT_EQ(found.current, "C:\\OTHERWIN");
}

TEST_F(VerFindFileTest, CopyInUse) {
    WriteHostFile(C("APP/lib.dll"), "old");
    WriteHostFile(C("windows/system/shared.dll"), "old");
    // The same call before anything is open, to show that the bit below comes from the open
    // descriptor.
    EXPECT_EQ(Find(0, "lib.dll", "C:\\APP").result, 0u);

    // A read-only descriptor is enough to count as use, even one held by the calling process
    // itself.
    int app = ::open(C("APP/lib.dll").c_str(), O_RDONLY);
    int system = ::open(C("windows/system/shared.dll").c_str(), O_RDONLY);
    ASSERT_GE(app, 0);
    ASSERT_GE(system, 0);
    EXPECT_EQ(Find(0, "lib.dll", "C:\\APP").result, VFF_FILEINUSE);
    // The two bits are independent: this copy is both open and outside C:\APP.
    EXPECT_EQ(Find(0, "shared.dll", "C:\\APP").result, VFF_FILEINUSE | VFF_CURNEDEST);
    ::close(app);
    ::close(system);
}

// A short buffer gets as much text as fits, and its length comes back as the size needed. The
// other buffer is still filled normally.
TEST_F(VerFindFileTest, BuffersTooSmall) {
    WriteHostFile(C("windows/lib.dll"), "old");
    char current[4] = "xxx";
    char destination[260];
    std::uint32_t currentLength = sizeof current;
    std::uint32_t destinationLength = sizeof destination;
    std::uint32_t result =
        VerFindFileA(0, "lib.dll", nullptr, "C:\\APP", current, &currentLength, destination, &destinationLength);
    EXPECT_EQ(result, VFF_CURNEDEST | VFF_BUFFTOOSMALL);
    // Four bytes hold three characters and the terminator.
    EXPECT_EQ(std::string(current), "C:\\");
    // The sizeof of a literal counts its terminator: 10 characters and 1 make 11.
    EXPECT_EQ(currentLength, sizeof "C:\\WINDOWS");
    EXPECT_EQ(std::string(destination), "C:\\APP");
    EXPECT_EQ(destinationLength, sizeof "C:\\APP");

    // With a capacity of 0 not even a terminator fits, yet the needed size is still reported.
    std::uint32_t noRoom = 0;
    // The first call replaced the capacity with the length of its result, 7, so it has to be set
    // again.
    destinationLength = sizeof destination;
    result = VerFindFileA(0, "lib.dll", nullptr, "C:\\APP", current, &noRoom, destination, &destinationLength);
    EXPECT_EQ(result, VFF_CURNEDEST | VFF_BUFFTOOSMALL);
    EXPECT_EQ(noRoom, sizeof "C:\\WINDOWS");
}

}  // namespace
}  // namespace platform::version::test
