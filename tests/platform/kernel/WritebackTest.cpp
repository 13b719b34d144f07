// The helper that starts finished files on their way to the disk.
#include "platform/kernel/Writeback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Waits, with a generous bound, until the helper has given back every descriptor it took.
std::size_t SettledDescriptors(std::size_t baseline) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t open = OpenDescriptors();
    while (open > baseline && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = OpenDescriptors();
    }
    return open;
}

int WriteFile(const fs::path& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    return fd;
}

TEST(Writeback, HoldsAFewDescriptorsAtMostAndGivesThemAllBack) {
    const fs::path directory = fs::temp_directory_path() / ("writeback-test-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const std::string content(65536, 'w');

    const std::size_t baseline = OpenDescriptors();
    int fd = -1;

    for (int i = 0; i < 300; ++i) {
        fd = WriteFile(directory / ("file" + std::to_string(i)), content + std::to_string(i));
        platform::kernel::StartWritebackSoon(fd);
        ::close(fd);
        // At most 32 waiting and the one being written.
        ASSERT_LE(OpenDescriptors(), baseline + 33) << "after file " << i;
    }
    EXPECT_EQ(SettledDescriptors(baseline), baseline);

    // Handing a file to the disk leaves its content as it was written.
    std::ifstream in(directory / "file299", std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, content + "299");
    fs::remove_all(directory);
}

}  // namespace
