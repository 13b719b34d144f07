// lzcopy: files of the Windows distribution disks, stored compressed or plain.
#include "InstallRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

// Gives the machine a setup.inf with a quoted title for disk 6 and an unquoted one for disk 7, and
// makes compressed files for the media.
class LzCopy : public InstallRun {
protected:
    void SetUp() override {
        // The base prepares the machine first, since the next line writes to its drive C.
        InstallRun::SetUp();
        run_.WriteDriveCFile("windows/system/setup.inf", "[disks]\n6=.,\"Windows 95 Disk 6\",disk6\n7=.,no quotes\n");
    }

    static std::string Content() {
        std::string text;
        // The numbers come round every 97 lines, so the text, 157930 bytes long, repeats itself
        // and compresses well.
        for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 97) + "\n";
        return text;
    }

    // The file compressed by Debian's mscompress into the media as <name with "_" last>.
    void MediaCompressed(const std::string& name, const std::string& content) {
        Media(name, content);
        // The shell sees the path in single quotes, so the path itself must hold none.
        const std::string command = "mscompress '" + Media(name).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string compressed = name;
        compressed.back() = '_';
        // mscompress appends its "_", giving vtdi.386_, while the disks replace the last
        // character: vtdi.38_.
        fs::rename(Media(name).string() + "_", Media(compressed));
        // With the plain file gone, lzcopy can only succeed through the compressed one.
        fs::remove(Media(name));
    }
};

TEST_F(LzCopy, FileFromMscompressExpandsByteForByte) {
    if (std::system("command -v mscompress >/dev/null") != 0) GTEST_SKIP() << "mscompress is not installed";
    MediaCompressed("vtdi.386", Content());
    RunClean({"lzcopy '6:vtdi.386' 'C:\\windows\\system\\vtdi.386'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("windows/system/vtdi.386")), Content());
    // The log names the compressed source, but the size is that of the expanded text.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Copied D:\\vtdi.38_ to C:\\windows\\system\\vtdi.386 (" +
                                                   std::to_string(Content().size()) + " bytes)"});
}

TEST_F(LzCopy, PlainFileIsFoundAndCopiedUnchanged) {
    Media("vtdi.386", "not compressed");
    RunClean({"lzcopy '6:vtdi.386' 'C:\\vtdi.386'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("vtdi.386")), "not compressed");
}

TEST_F(LzCopy, DamagedCompressedFileEndsTheRunAndKeepsTheOldFile) {
    if (std::system("command -v mscompress >/dev/null") != 0) GTEST_SKIP() << "mscompress is not installed";
    MediaCompressed("vtdi.386", Content());
    // Half the data is cut off, so the source is still found and the error comes while it is read.
    fs::resize_file(Media("vtdi.38_"), fs::file_size(Media("vtdi.38_")) / 2);
    run_.WriteDriveCFile("vtdi.386", "old");
    const e2e::RunResult result = Run({"lzcopy '6:vtdi.386' 'C:\\vtdi.386'", "docopies", "exit"});
    EXPECT_EQ(result.stdErr, "Fatal Error: Error reading file:  D:\\vtdi.38_\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadHostFile(C("vtdi.386")), "old");
}

// The source is written as disk number, colon and file name; the title is what the message shows
// for that disk.
struct TitleCase {
    std::string name;
    std::string source;
    std::string title;
};

class WindowsDiskTitle : public LzCopy, public ::testing::WithParamInterface<TitleCase> {};

// No source file is put on the media, so the run has to ask for the disk and its title shows up in
// the fatal error.
TEST_P(WindowsDiskTitle, NamesTheDiskInTheQuestion) {
    const e2e::RunResult result =
        Run({"set SRC 'D:\\'", "lzcopy '" + GetParam().source + "' 'C:\\x'", "docopies", "exit"});
    // Skips a disk number of one digit and the colon: 6:vmm.vxd gives vmm.vxd, then vmm.vx_, and
    // in capitals VMM.VX_.
    std::string file = GetParam().source.substr(2);
    file.back() = '_';
    for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(result.stdErr, "Dialog #109: 1\nFatal Error: The disk \"" + GetParam().title + "\" is needed: " + file +
                                 " was not found in D:\\\n");
}

// Disk 7 has a line without quotes and disk 9 has no line at all; both get the same substitute
// title.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsDiskTitle,
                         ::testing::Values(TitleCase{"Quoted", "6:vmm.vxd", "Windows 95 Disk 6"},
                                           TitleCase{"NoQuotes", "7:vmm.vxd", "Unknown Windows Disk"},
                                           TitleCase{"NoKey", "9:vmm.vxd", "Unknown Windows Disk"}),
                         [](const auto& info) { return info.param.name; });

// The script has no docopies, so the lzcopy line itself has to fail, before any copy run.
TEST_F(LzCopy, SourceWithoutDiskIdIsASyntaxError) {
    const e2e::RunResult result = Run({"lzcopy 'vmm.vxd' 'C:\\x'", "exit"});
    EXPECT_EQ(result.stdErr, e2e::FatalLine(2, "Syntax error"));
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace install::test
