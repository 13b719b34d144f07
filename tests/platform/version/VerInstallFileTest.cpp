// VerInstallFileA on a machine: what it installs, what it leaves in a temporary file, and
// the destinations it cannot replace.
#include "tests/platform/version/VersionMachine.h"

#include "platform/version/VerFindFile.h"
#include "platform/version/VerInstallFile.h"
#include "platform/version/VersionFlags.h"

#include <chrono>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform::version::test {
namespace {

namespace fs = std::filesystem;

// Installs a new DLL from drive D: over, or next to, an older copy on drive C: and checks the
// result bits, the files left on the host and the name of any temporary file. Most tests prepare
// the files, call Install and pass its outcome to one of two checks: ExpectInstalled for a
// completed replacement, ExpectTemporaryLeft for a refused one. The remaining tests cover failures
// that leave no temporary file, the fate of an old copy in another directory, and the sequence of
// VerFindFileA followed by VerInstallFileA.
struct Installed {
    std::uint32_t result = 0;
    std::string temporary;
};

// Holds the call and the two checks shared by the tests. The checks look at C:\APP only, so a test
// that installs elsewhere has to check its files itself.
class VerInstallFileTest : public VersionMachine {
protected:
    // Installs D:\NEW.DLL as C:\APP\LIB.DLL.
    static Installed Install(std::uint32_t flags, const char* curDir = "C:\\APP", const char* destDir = "C:\\APP",
                             const char* source = "NEW.DLL") {
        // Filled beforehand, so an empty name in the result proves that the function cleared the
        // buffer.
        char temporary[260] = "garbage";
        std::uint32_t length = sizeof temporary;
        Installed installed;
        // VerInstallFileA takes the destination directory before the current one, the reverse of
        // this helper's parameters. Swapping them would go unnoticed in tests where both are
        // C:\APP.
        installed.result = VerInstallFileA(flags, source, "LIB.DLL", "D:\\", destDir, curDir, temporary, &length);
        installed.temporary = temporary;
        // The length counts the terminator, so it is 1 when no temporary file is named.
        EXPECT_EQ(length, installed.temporary.size() + 1);
        return installed;
    }

    // The host path of a Windows path below C:\APP that a result names.
    fs::path AppHost(const std::string& windowsPath) const {
        // These 7 characters are cut off and the rest is put below the host's APP directory:
        // C:\APP\VER0000.TMP becomes APP/VER0000.TMP.
        const std::string prefix = "C:\\APP\\";
        EXPECT_TRUE(windowsPath.starts_with(prefix)) << windowsPath;
        return C("APP/" + windowsPath.substr(prefix.size()));
    }

    // The result left the destination as it was and the new file in the temporary file it names.
    void ExpectTemporaryLeft(const Installed& installed, const std::string& oldContent, const std::string& newContent) {
        // Checks this one bit only; the reason for the refusal differs, so callers compare the
        // full result themselves.
        EXPECT_NE(installed.result & VIF_TEMPFILE, 0u);
        EXPECT_EQ(ReadHostFile(C("APP/LIB.DLL")), oldContent);
        // Has to be an ASSERT, since the next line takes the first name from the list. It leaves
        // this helper only, and the calling test goes on.
        ASSERT_EQ(TemporaryNames(C("APP")).size(), 1u);
        EXPECT_EQ(installed.temporary, "C:\\APP\\" + TemporaryNames(C("APP"))[0]);
        EXPECT_EQ(ReadHostFile(AppHost(installed.temporary)), newContent);
    }

    // A complete installation sets no bits at all, names no temporary file and leaves none behind
    // in the directory.
    void ExpectInstalled(const Installed& installed, const std::string& newContent) {
        EXPECT_EQ(installed.result, 0u);
        EXPECT_EQ(installed.temporary, "");
        EXPECT_EQ(ReadHostFile(C("APP/LIB.DLL")), newContent);
        EXPECT_TRUE(TemporaryNames(C("APP")).empty());
    }
};

// An older source or another language is refused unless the installation is forced, and the new
// file then stays in a temporary file. Equal versions are installed. If either file has no version
// there is nothing to compare, so even plain text replaces version 9.0.
TEST_F(VerInstallFileTest, VersionsDecide) {
    tools::peimage::VersionFields german;
    // German. The version numbers of that case are equal, so the language alone causes the
    // refusal.
    german.language = 0x0407;
    struct Case {
        const char* name;
        // Content of the destination before the call; nullopt means that the file does not exist.
        std::optional<std::string> installed;
        std::string source;
        std::uint32_t flags;
        std::uint32_t expected;  // 0: installed
    };
    const Case cases[] = {
        {"nothing installed", std::nullopt, VersionedImage(2, 0), 0, 0},
        {"newer source", VersionedImage(2, 0), VersionedImage(2, 1), 0, 0},
        {"equal versions", VersionedImage(2, 1), VersionedImage(2, 1), 0, 0},
        {"older source", VersionedImage(2, 1), VersionedImage(2, 0), 0, VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE},
        {"older source, forced", VersionedImage(2, 1), VersionedImage(2, 0), VIFF_FORCEINSTALL, 0},
        {"another language", VersionedImage(2, 0), VersionedImage(2, 0, german), 0,
         VIF_DIFFLANG | VIF_MISMATCH | VIF_TEMPFILE},
        {"source without a version", VersionedImage(9, 0), "plain text", 0, 0},
        {"installed file without a version", "plain text", VersionedImage(1, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. An old temporary file would break both checks,
        // which expect exactly one or none; removing a file that does not exist is no error.
        fs::remove(C("APP/LIB.DLL"));
        for (const std::string& name : TemporaryNames(C("APP"))) fs::remove(C("APP/" + name));
        if (c.installed) WriteBytes(C("APP/LIB.DLL"), *c.installed);
        WriteBytes(D("NEW.DLL"), c.source);

        const Installed installed = Install(c.flags);
        EXPECT_EQ(installed.result, c.expected);
        // Only refused cases read the old content through the optional, and all of them have an
        // installed file.
        if (c.expected == 0)
            ExpectInstalled(installed, c.source);
        else
            ExpectTemporaryLeft(installed, *c.installed, c.source);
    }
}

// The new file takes the destination's name in one rename: the old file is never
// overwritten in place, so a second name of it keeps the old content whole.
TEST_F(VerInstallFileTest, DestinationIsReplacedNotOverwritten) {
    WriteBytes(C("APP/LIB.DLL"), VersionedImage(1, 0));
    // Both names refer to the same file on the host. Writing into LIB.DLL would change this one
    // too, while a rename only moves the name LIB.DLL to another file.
    fs::create_hard_link(C("APP/LIB.DLL"), C("APP/second-name.dll"));
    const std::string source = VersionedImage(2, 0);
    WriteBytes(D("NEW.DLL"), source);
    // Whole seconds: file times of the machine keep 100 ns, the host's keep 1 ns.
    const fs::file_time_type sourceTime(std::chrono::floor<std::chrono::seconds>(
        fs::last_write_time(D("NEW.DLL")).time_since_epoch() - std::chrono::hours(3)));
    // Three hours back, so a copy that merely got the time of its installation would fail the
    // comparison below.
    fs::last_write_time(D("NEW.DLL"), sourceTime);

    ExpectInstalled(Install(0), source);
    EXPECT_EQ(ReadHostFile(C("APP/second-name.dll")), VersionedImage(1, 0));
    // The installed file keeps the modification time of its source.
    EXPECT_EQ(fs::last_write_time(C("APP/LIB.DLL")), sourceTime);
}

// The source is newer, so the versions would allow the installation and only the open descriptor
// prevents it. The new file is still kept in the temporary file for a later attempt.
TEST_F(VerInstallFileTest, DestinationInUse) {
    WriteBytes(C("APP/LIB.DLL"), VersionedImage(1, 0));
    WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
    int held = ::open(C("APP/LIB.DLL").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    const Installed installed = Install(0);
    ::close(held);
    EXPECT_EQ(installed.result, VIF_FILEINUSE | VIF_TEMPFILE);
    ExpectTemporaryLeft(installed, VersionedImage(1, 0), VersionedImage(2, 0));
}

// The write protection of the old file is respected, although replacing a file by a rename does
// not need write access to it on a POSIX host.
TEST_F(VerInstallFileTest, ReadOnlyDestination) {
    WriteBytes(C("APP/LIB.DLL"), VersionedImage(1, 0));
    MakeReadOnly(C("APP/LIB.DLL"));
    WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
    const Installed installed = Install(0);
    EXPECT_EQ(installed.result, VIF_WRITEPROT | VIF_TEMPFILE);
    ExpectTemporaryLeft(installed, VersionedImage(1, 0), VersionedImage(2, 0));
}

// ExpectTemporaryLeft does not fit here, as it reads the destination as a file. The directory has
// to survive, and the new content has to be in the temporary file named by the result.
TEST_F(VerInstallFileTest, DestinationIsADirectory) {
    fs::create_directories(C("APP/LIB.DLL"));
    WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
    const Installed installed = Install(0);
    EXPECT_EQ(installed.result, VIF_CANNOTDELETE | VIF_ACCESSVIOLATION | VIF_TEMPFILE);
    EXPECT_TRUE(fs::is_directory(C("APP/LIB.DLL")));
    EXPECT_EQ(ReadHostFile(AppHost(installed.temporary)), VersionedImage(2, 0));
}

// NEW.DLL is deliberately not written. The failure has to leave the old file alone and no
// temporary file behind, so VIF_TEMPFILE is not set.
TEST_F(VerInstallFileTest, MissingSource) {
    WriteBytes(C("APP/LIB.DLL"), "old");
    const Installed installed = Install(0);
    EXPECT_EQ(installed.result, VIF_CANNOTREADSRC);
    EXPECT_EQ(installed.temporary, "");
    EXPECT_EQ(ReadHostFile(C("APP/LIB.DLL")), "old");
    EXPECT_TRUE(TemporaryNames(C("APP")).empty());
}

// The destination directory is not created on demand. The temporary file belongs there too, so
// nothing is left and no name is returned.
TEST_F(VerInstallFileTest, MissingDestinationDirectory) {
    WriteBytes(D("NEW.DLL"), "new");
    const Installed installed = Install(0, "", "C:\\NOWHERE");
    EXPECT_EQ(installed.result, VIF_CANNOTCREATE);
    EXPECT_EQ(installed.temporary, "");
    EXPECT_FALSE(fs::exists(C("NOWHERE")));
}

// A file size limit makes writes fail as a full disk does, without needing one.
class FileSizeLimit {
public:
    // Lowers the limit for the whole process, the test runner's own output files included, so an
    // object of this class should live only as long as the call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit changes. The hard limit stays, which lets an unprivileged process
        // raise the soft one again afterwards.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first: while it is still low, the signal must remain ignored.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(VerInstallFileTest, OutOfSpace) {
    WriteBytes(C("APP/LIB.DLL"), "old");
    // Written before the limit applies, since this file is itself larger than the limit.
    WriteBytes(D("NEW.DLL"), std::string(256 * 1024, 'x'));
    // Declared outside the block so that the checks run after the limit has been lifted.
    Installed installed;
    {
        // The copy needs 256 KiB and may write 16, so it fails partway, with a temporary file
        // already begun.
        FileSizeLimit limit(16 * 1024);
        installed = Install(0);
    }
    EXPECT_EQ(installed.result, VIF_CANNOTCREATE | VIF_OUTOFSPACE);
    EXPECT_EQ(installed.temporary, "");
    EXPECT_EQ(ReadHostFile(C("APP/LIB.DLL")), "old");
    // The partly written file has to be removed: its content is useless, and the result does not
    // name it.
    EXPECT_TRUE(TemporaryNames(C("APP")).empty());
}

// The old copy is in the system directory and the new file goes to C:\APP. After the installation
// the old copy is deleted, unless the flag forbids it or the file is open.
TEST_F(VerInstallFileTest, OldCopyElsewhere) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool holdOld;
        // In the third case the result is not 0 although the new file is installed: the bits
        // concern only the old copy. With VIFF_DONTDELETEOLD an open copy does not matter, as
        // nothing tries to delete it.
        std::uint32_t expected;
        bool oldRemains;
    };
    const Case cases[] = {
        {"deleted", 0, false, 0, false},
        {"kept on request", VIFF_DONTDELETEOLD, false, 0, true},
        {"in use", 0, true, VIF_CANNOTDELETECUR | VIF_SHARINGVIOLATION, true},
        {"in use, kept on request", VIFF_DONTDELETEOLD, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(C("APP/LIB.DLL"));
        // Written anew for each case, since the first one deletes it.
        WriteBytes(C("windows/system/lib.dll"), VersionedImage(1, 0));
        WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
        int held = c.holdOld ? ::open(C("windows/system/lib.dll").c_str(), O_RDONLY) : -1;
        const Installed installed = Install(c.flags, "C:\\WINDOWS\\SYSTEM");
        if (held >= 0) ::close(held);
        EXPECT_EQ(installed.result, c.expected);
        // Holds in all four cases, whatever happens to the old copy.
        EXPECT_EQ(ReadHostFile(C("APP/LIB.DLL")), VersionedImage(2, 0));
        EXPECT_EQ(fs::exists(C("windows/system/lib.dll")), c.oldRemains);
    }
}

// The copy elsewhere is the one compared: an older source stays out even when the
// destination itself holds nothing yet.
TEST_F(VerInstallFileTest, ComparesWithTheCopyElsewhere) {
    WriteBytes(C("windows/system/lib.dll"), VersionedImage(3, 0));
    WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
    const Installed installed = Install(0, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(installed.result, VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE);
    // The refused file waits under its temporary name, and neither the destination nor the old
    // copy is touched.
    EXPECT_FALSE(fs::exists(C("APP/LIB.DLL")));
    EXPECT_TRUE(fs::exists(C("windows/system/lib.dll")));
}

// The current directory written another way is the destination itself: deleting "the
// old copy" there would delete the file just installed.
TEST_F(VerInstallFileTest, CurrentDirectoryWrittenDifferentlyIsTheDestination) {
    WriteBytes(C("APP/LIB.DLL"), VersionedImage(1, 0));
    WriteBytes(D("NEW.DLL"), VersionedImage(2, 0));
    // The path resolves to C:\APP. ExpectInstalled reads LIB.DLL after the call, so it would
    // notice if the file had been deleted as the old copy.
    ExpectInstalled(Install(0, "c:\\windows\\..\\app\\"), VersionedImage(2, 0));
}

// The older source is refused, which would normally leave a temporary file. When its name does not
// fit the buffer, VIF_BUFFTOOSMALL takes the place of VIF_TEMPFILE.
TEST_F(VerInstallFileTest, TemporaryNameDoesNotFit) {
    WriteBytes(C("APP/LIB.DLL"), VersionedImage(2, 0));
    WriteBytes(D("NEW.DLL"), VersionedImage(1, 0));
    char temporary[8];
    std::uint32_t length = sizeof temporary;
    const std::uint32_t result =
        VerInstallFileA(0, "NEW.DLL", "LIB.DLL", "D:\\", "C:\\APP", "C:\\APP", temporary, &length);
    EXPECT_EQ(result, VIF_SRCOLD | VIF_MISMATCH | VIF_BUFFTOOSMALL);
    // 18 characters and the terminator, 19 bytes against the 8 available. The digits in the name
    // do not matter here, only its length.
    EXPECT_EQ(length, sizeof "C:\\APP\\VER0000.TMP");
    // Its name could not be handed over, so nobody else could remove it.
    EXPECT_TRUE(TemporaryNames(C("APP")).empty());
}

// The sequence of the engine's versioned copy: find, then install where the finder says.
TEST_F(VerInstallFileTest, AfterVerFindFile) {
    WriteBytes(C("windows/lib.dll"), VersionedImage(1, 0));
    WriteBytes(D("NEW.DLL"), VersionedImage(1, 5));
    char current[260];
    char destination[260];
    std::uint32_t currentLength = sizeof current;
    std::uint32_t destinationLength = sizeof destination;
    // The private file belongs in C:\APP but its copy is in the Windows directory, hence the bit.
    // An ASSERT, because the next call uses both buffers.
    ASSERT_EQ(VerFindFileA(0, "LIB.DLL", nullptr, "C:\\APP", current, &currentLength, destination, &destinationLength),
              VFF_CURNEDEST);
    // The directory that was found becomes the current one: its copy is compared with the source,
    // 1.0 against 1.5, and is deleted after the installation.
    const Installed installed = Install(0, current, destination);
    ExpectInstalled(installed, VersionedImage(1, 5));
    EXPECT_FALSE(fs::exists(C("windows/lib.dll")));
}

}  // namespace
}  // namespace platform::version::test
