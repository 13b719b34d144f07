// The per-test machine.
#include "MachineFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::kernel::test {

namespace fs = std::filesystem;

// Gives a test its own temporary tree with the machine's directory and a media directory mounted
// as D:, and opens the machine on it. Tests may change options_ and call Reopen(), and the files
// stay as they are. C() and D() turn relative names into host paths below the two drives.
void MachineFixture::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "kernel-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temporary_ = pattern;
    fs::create_directories(temporary_ / "media");
    options_ = MachineOptions{};
    options_.directory = temporary_ / "machine";
    options_.mounts['D'] = temporary_ / "media";
    Machine::Open(options_);
}

void MachineFixture::TearDown() {
    std::error_code error;
    // Read-only files and directories must not keep the tree from going.
    for (auto it = fs::recursive_directory_iterator(temporary_, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Changing permissions follows a link, so links are skipped lest a target outside the tree
        // be changed.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(temporary_, error);
}

Machine& MachineFixture::Reopen() { return Machine::Open(options_); }

fs::path MachineFixture::C(const std::string& relative) const {
    // Appending an empty name would leave a trailing separator, so the bare directory is returned.
    return relative.empty() ? temporary_ / "machine" / "drive_c" : temporary_ / "machine" / "drive_c" / relative;
}

fs::path MachineFixture::D(const std::string& relative) const {
    return relative.empty() ? temporary_ / "media" : temporary_ / "media" / relative;
}

void MachineFixture::WriteHostFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A missing file gives an empty string just as an empty one does.
std::string MachineFixture::ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace platform::kernel::test
