// CD images as xorriso makes them, with the unlucky parts a real CD can have: files with
// two names, data that libarchive delivers short, names that are no plain file names.
#include "platform/diskimage/DiskImageDrive.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileSystem.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform::diskimage::test {
namespace {

namespace fs = std::filesystem;
using namespace kernel;

class IsoImageTest : public kernel::test::MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        if (std::system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "xorriso is not installed";
        fs::create_directories(Tree());
    }
    fs::path Tree() const { return temporary_ / "cd"; }
    // The tree as a CD image made by xorriso with the arguments given (mkisofs's or its own).
    fs::path MakeIso(const std::string& arguments) {
        const fs::path iso = temporary_ / "cd.iso";
        fs::remove(iso);
        const std::string command = "xorriso " + arguments + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return iso;
    }
    fs::path MakeMkisofsIso(const std::string& options) {
        return MakeIso("-as mkisofs -quiet " + options + " -o '" + (temporary_ / "cd.iso").string() + "' '" +
                       Tree().string() + "'");
    }
    void MountE(const fs::path& iso) {
        Reopen();
        OpenImageDrives({{'E', {iso}}});
    }
    static std::string ReadWindowsFile(const std::string& path) {
        auto file = File::Create(path, GENERIC_READ, OPEN_EXISTING);
        if (!file) return "error " + std::to_string(file.Error());
        std::string content;
        std::string block(65536, '\0');
        for (;;) {
            auto read = file->Read(block.data(), block.size());
            if (!read) return "error " + std::to_string(read.Error());
            if (*read == 0) return content;
            content.append(block, 0, *read);
        }
    }
};

TEST_F(IsoImageTest, BothNamesOfAHardLinkHoldTheData) {
    WriteHostFile(Tree() / "FIRST.TXT", "shared data");
    fs::create_directories(Tree() / "SUB");
    fs::create_hard_link(Tree() / "FIRST.TXT", Tree() / "SUB" / "SECOND.TXT");
    for (const std::string options : {"-J -R", "-R", "-J"}) {
        MountE(MakeMkisofsIso(options));
        EXPECT_EQ(ReadWindowsFile("E:\\FIRST.TXT"), "shared data") << options;
        EXPECT_EQ(ReadWindowsFile("E:\\SUB\\SECOND.TXT"), "shared data") << options;
    }
}

// libarchive hands over 32 KiB of a compressed (zisofs) file of a megabyte and says nothing.
TEST_F(IsoImageTest, DataShorterThanTheFileIsDamaged) {
    WriteHostFile(Tree() / "SMALL.TXT", "whole");
    { std::ofstream big(Tree() / "BIG.BIN", std::ios::binary); }
    fs::resize_file(Tree() / "BIG.BIN", 1000000);
    const fs::path iso = temporary_ / "cd.iso";
    MountE(MakeIso("-outdev '" + iso.string() + "' -map '" + Tree().string() +
                   "' / -set_filter_r --zisofs /BIG.BIN -- -joliet on"));

    EXPECT_EQ(ReadWindowsFile("E:\\SMALL.TXT"), "whole");
    const std::string big = ReadWindowsFile("E:\\BIG.BIN");
    EXPECT_TRUE(big == "error " + std::to_string(ERROR_CRC)) << big.size() << " bytes read";
    auto status = Stat("E:\\BIG.BIN");
    ASSERT_TRUE(status.Ok());
    EXPECT_EQ(status->size, 1000000u);
}

// xorriso writes names as the host has them, so the tree gets an "X" in its names and the
// image the byte under test in its place, in the Joliet and the Rock Ridge names.
TEST_F(IsoImageTest, NamesHoldingASlashOrNulAreLeftOut) {
    WriteHostFile(Tree() / "oXe.txt", "one");
    fs::create_directories(Tree() / "dXr");
    WriteHostFile(Tree() / "dXr" / "inner.txt", "inner");
    WriteHostFile(Tree() / "plain.txt", "two");
    for (const std::string options : {"-J", "-R", "-J -R"}) {
        for (const char replacement : {'/', '\0'}) {
            const std::string label = options + (replacement == '/' ? " slash" : " NUL");
            const fs::path iso = MakeMkisofsIso(options);
            std::string bytes = ReadHostFile(iso);
            for (const std::string& name : {std::string("oXe"), std::string("dXr")}) {
                std::string joliet;
                for (const char c : name) joliet += std::string(1, '\0') + c;
                for (const std::string& form : {name, joliet}) {
                    for (std::size_t at = bytes.find(form); at != std::string::npos; at = bytes.find(form, at + 1))
                        bytes[at + form.size() - (form == name ? 2 : 3)] = replacement;
                }
            }
            WriteHostFile(iso, bytes);
            MountE(iso);

            std::vector<std::string> listed;
            FindHandle search;
            FindData found;
            for (WinError error = search.FindFirst("E:\\*", found); error == ERROR_SUCCESS;
                 error = search.FindNext(found))
                listed.push_back(found.fileName);
            EXPECT_EQ(listed, (std::vector<std::string>{"plain.txt"})) << label;
            EXPECT_EQ(ReadWindowsFile("E:\\plain.txt"), "two") << label;
        }
    }
}

}  // namespace
}  // namespace platform::diskimage::test
