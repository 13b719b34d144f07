// The cache of images in the machine directory: trees of killed unpacks, and processes
// that unpack the same new image at once.
#include "platform/diskimage/DiskImageCache.h"

#include "tests/support/FatImageBuilder.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::diskimage::test {
namespace {

namespace fs = std::filesystem;

class ImageCacheTest : public kernel::test::MachineFixture {
protected:
    fs::path WriteFatImage(const std::string& name, const std::string& content) {
        test_support::FatImageBuilder builder;
        builder.AddFile(0, "FILE.TXT", content);
        const fs::path path = temporary_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(builder.Bytes().data()),
                  static_cast<std::streamsize>(builder.Bytes().size()));
        return path;
    }
    // A tree as a killed unpack leaves it: a read-only directory with a file inside.
    static void MakeLeftOverTree(const fs::path& tree) {
        fs::create_directories(tree / "root" / "SUB");
        WriteHostFile(tree / "root" / "SUB" / "PART.BIN", std::string(4096, 'p'));
        ::chmod((tree / "root" / "SUB").c_str(), 0555);
    }
    // The id of a process that ran and ended.
    static pid_t EndedProcess() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }
};

TEST_F(ImageCacheTest, TreesOfEndedUnpacksGoWhenTheCacheIsMade) {
    const fs::path image = WriteFatImage("disk.img", "content");
    const fs::path cache = ImageCacheDirectory(options_.directory, image);
    const fs::path otherCache = ImageCacheDirectory(options_.directory, temporary_ / "other.img");
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    struct Case {
        fs::path tree;
        bool stays;
    };
    const Case cases[] = {
        {cache.string() + ".new-" + ended, false},
        {cache.string() + ".new-" + running, true},     // a process still unpacking it
        {otherCache.string() + ".new-" + ended, true},  // another image's, gone when that one is made
        {cache.string() + ".new-notapid", true},
    };
    for (const Case& entry : cases) MakeLeftOverTree(entry.tree);

    const fs::path root = UnpackImage(options_.directory, image);
    EXPECT_EQ(ReadHostFile(root / "FILE.TXT"), "content");
    for (const Case& entry : cases) EXPECT_EQ(fs::exists(entry.tree), entry.stays) << entry.tree;
}

// Processes that start at once with the same new image: one makes the cache, the others
// wait for it and use that one, so every drive keeps the tree it was given.
TEST_F(ImageCacheTest, ProcessesUnpackingOneImageAtOnceShareOneCache) {
    if (std::system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "xorriso is not installed";
    fs::create_directories(temporary_ / "cd");
    WriteHostFile(temporary_ / "cd" / "ONE.BIN", std::string(8 << 20, '1'));
    WriteHostFile(temporary_ / "cd" / "TWO.BIN", std::string(8 << 20, '2'));
    const fs::path iso = temporary_ / "shared.iso";
    const std::string command = "xorriso -as mkisofs -quiet -J -o '" + iso.string() + "' '" +
                                (temporary_ / "cd").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    constexpr int kProcesses = 4;
    int start[2];
    int results[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(results), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            char go;
            (void)!::read(start[0], &go, 1);
            // Each reports the tree it was given (its inode, 0 when the unpack failed or the
            // tree lacks a file); the parent compares them with the cache left at the end.
            ino_t tree = 0;
            try {
                const fs::path root = UnpackImage(options_.directory, iso);
                struct stat status {};
                if (::stat((root / "TWO.BIN").c_str(), &status) == 0 && ::stat(root.c_str(), &status) == 0)
                    tree = status.st_ino;
            } catch (const DiskImageError&) {}
            (void)!::write(results[1], &tree, sizeof tree);
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(results[1]);
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);

    const fs::path cache = ImageCacheDirectory(options_.directory, iso);
    struct stat made {};
    ASSERT_EQ(::stat((cache / "root").c_str(), &made), 0);
    EXPECT_EQ(ReadHostFile(cache / "root" / "TWO.BIN"), std::string(8 << 20, '2'));
    for (int i = 0; i < kProcesses; ++i) {
        ino_t tree = 0;
        ASSERT_EQ(::read(results[0], &tree, sizeof tree), static_cast<ssize_t>(sizeof tree));
        EXPECT_EQ(tree, made.st_ino) << "process " << i << " got another tree or none";
    }
    ::close(results[0]);
}

}  // namespace
}  // namespace platform::diskimage::test
