// vercopy: files installed with a version comparison, and the status it leaves.
#include "InstallRun.h"
#include "tools/peimage/ImageBuilder.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
namespace peimage = tools::peimage;
using e2e::ReadHostFile;

// A DLL whose version resource says major.minor.
std::string Dll(std::uint16_t major, std::uint16_t minor) {
    peimage::VersionFields fields;
    // The major number goes into the upper 16 bits and the minor into the lower: 3.1 becomes
    // 0x00030001, which is above 0x00010000 for 1.0.
    fields.fileVersionMS = (static_cast<std::uint32_t>(major) << 16) | minor;
    fields.productVersionMS = fields.fileVersionMS;
    const auto image =
        peimage::BuildPe(peimage::BuildVersionResource(fields, platform::version::VersionLayout::Wide32), false);
    // As a string the image can be written by the file helpers and compared byte for byte with
    // what they read back.
    return std::string(image.bytes.begin(), image.bytes.end());
}

class VerCopy : public InstallRun {
protected:
    // The lines of the script, then DIALOGSTATUS into C:\status.txt.
    std::string Status(std::vector<std::string> lines, const std::vector<std::string>& arguments = {}) {
        // The status is written within the same script, right after the lines under test, because
        // it is a variable of the running script.
        lines.insert(lines.end(), {"writefile 'C:\\status.txt' 'w'", "%DIALOGSTATUS%", ".."});
        RunClean(lines, "", arguments);
        std::string status = ReadHostFile(C("status.txt"));
        // writefile ends the line with CR LF; the cut at the CR leaves the bare number.
        return status.substr(0, status.find('\r'));
    }
};

TEST_F(VerCopy, NewerSourceIsInstalledAndDeletedWithDelsrc) {
    Media("v.dll", Dll(2, 0));
    run_.WriteDriveCFile("App/v.dll", Dll(1, 0));
    // delsrc deletes the source: the media are writable on request only.
    EXPECT_EQ(Status({"vercopy 'D:\\v.dll' 'C:\\App\\v.dll' delsrc"}, {run_.AllowMediaWrites()}), "0");
    EXPECT_EQ(ReadHostFile(C("App/v.dll")), Dll(2, 0));
    EXPECT_FALSE(fs::exists(Media("v.dll")));
}

TEST_F(VerCopy, OlderSourceIsNotInstalledAndStays) {
    Media("v.dll", Dll(1, 0));
    run_.WriteDriveCFile("App/v.dll", Dll(3, 1));
    // An older source gives status 3, and delsrc has no effect then, so this run needs no leave to
    // write to the media. The option is in capitals here and in small letters elsewhere.
    EXPECT_EQ(Status({"vercopy 'D:\\v.dll' 'C:\\App\\v.dll' DELSRC"}), "3");
    EXPECT_EQ(ReadHostFile(C("App/v.dll")), Dll(3, 1));
    EXPECT_TRUE(fs::exists(Media("v.dll")));
    for (const auto& entry : fs::directory_iterator(C("App")))
        EXPECT_EQ(entry.path().filename(), "v.dll") << "the temporary copy is deleted";
}

TEST_F(VerCopy, ForceInstallReplacesANewerFile) {
    Media("v.dll", Dll(1, 0));
    run_.WriteDriveCFile("App/v.dll", Dll(3, 1));
    // The 0 stands where other tests have delsrc, and the 1 after it forces the installation.
    // Without it the same pair of versions gives status 3, as in the test above.
    EXPECT_EQ(Status({"vercopy 'D:\\v.dll' 'C:\\App\\v.dll' 0 1"}), "0");
    EXPECT_EQ(ReadHostFile(C("App/v.dll")), Dll(1, 0));
}

// In a directory a source older than the installed copy goes as an installed one does.
TEST_F(VerCopy, DirectoryKeepsTheLastFailureAndDeletesInstalledAndOlderSources) {
    Media("dlls/a.dll", Dll(2, 0));
    Media("dlls/b.dll", Dll(1, 0));
    run_.WriteDriveCFile("App/a.dll", Dll(1, 0));
    run_.WriteDriveCFile("App/b.dll", Dll(2, 0));
    // a.dll is installed and b.dll is older than its installed copy; the 3 of b.dll is the status
    // of the whole line. Both sources are deleted, so the media must be writable.
    EXPECT_EQ(Status({"vercopy 'D:\\dlls' 'C:\\App' delsrc"}, {run_.AllowMediaWrites()}), "3");
    EXPECT_EQ(ReadHostFile(C("App/a.dll")), Dll(2, 0));
    EXPECT_EQ(ReadHostFile(C("App/b.dll")), Dll(2, 0));
    EXPECT_FALSE(fs::exists(Media("dlls/a.dll")));
    EXPECT_FALSE(fs::exists(Media("dlls/b.dll")));
}

TEST_F(VerCopy, DirectoryKeepsTheSourceOfAFailedInstall) {
    Media("dlls/c.dll", Dll(2, 0));
    run_.WriteDriveCFile("App/c.dll", Dll(1, 0));
    // The source is the newer one and would be installed, so it is the read-only destination alone
    // that makes this fail.
    MakeReadOnly(C("App/c.dll"));
    EXPECT_EQ(Status({"vercopy 'D:\\dlls' 'C:\\App' delsrc"}), "5");
    EXPECT_EQ(ReadHostFile(C("App/c.dll")), Dll(1, 0));
    // A failure with status 5 keeps the source in spite of delsrc, unlike status 3 for an older
    // file in a directory.
    EXPECT_TRUE(fs::exists(Media("dlls/c.dll")));
}

TEST_F(VerCopy, ReadOnlyDestinationIsAFailureAndTheSourceStays) {
    Media("v.dll", Dll(2, 0));
    run_.WriteDriveCFile("App/v.dll", Dll(1, 0));
    MakeReadOnly(C("App/v.dll"));
    // Same status as in the directory case: 5 for a destination that cannot be replaced, as
    // against 3 for one that is newer.
    EXPECT_EQ(Status({"vercopy 'D:\\v.dll' 'C:\\App\\v.dll' delsrc"}), "5");
    EXPECT_EQ(ReadHostFile(C("App/v.dll")), Dll(1, 0));
    EXPECT_TRUE(fs::exists(Media("v.dll")));
}

TEST_F(VerCopy, NewFileWithoutAVersionIsInstalled) {
    Media("readme.txt", "text");
    // The directory has to be there beforehand, because vercopy does not make it.
    fs::create_directories(C("App"));
    EXPECT_EQ(Status({"vercopy 'D:\\readme.txt' 'C:\\App\\readme.txt'"}), "0");
    EXPECT_EQ(ReadHostFile(C("App/readme.txt")), "text");
}

// The version library creates no directories: the file cannot be created, which is a
// failure and never "installed".
TEST_F(VerCopy, MissingDestinationDirectoryIsAFailure) {
    Media("readme.txt", "text");
    // App is not made here, so creating the file fails; the status is 5, as for a read-only
    // destination, and delsrc must not cost the user the only copy.
    EXPECT_EQ(Status({"vercopy 'D:\\readme.txt' 'C:\\App\\readme.txt' delsrc"}), "5");
    EXPECT_FALSE(fs::exists(C("App/readme.txt")));
    EXPECT_TRUE(fs::exists(Media("readme.txt")));
}

}  // namespace
}  // namespace install::test
