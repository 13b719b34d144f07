/*
 * Gives each test a machine on an empty disk of its own. SetUp makes the temporary directory,
 * fills in the options and opens the machine from them; the path helpers derive the host side of
 * both drives from the same root. A test may change options_ and call Reopen, which works on the
 * files already there.
 */
#include "tests/support/MachineFixture.h"

#include "tests/support/HostFile.h"

namespace platform::kernel::test {

namespace fs = std::filesystem;

void MachineFixture::SetUp() {
    directory_.emplace("kernel-test");
    temporary_ = directory_->Path();
    fs::create_directories(temporary_ / "media");
    options_ = MachineOptions{};
    options_.directory = temporary_ / "machine";
    options_.mounts['D'] = temporary_ / "media";
    Machine::Open(options_);
}

void MachineFixture::TearDown() { directory_.reset(); }

Machine& MachineFixture::Reopen() { return Machine::Open(options_); }

fs::path MachineFixture::C(const std::string& relative) const {
    // The empty case is separate because appending an empty path would leave a trailing separator,
    // "drive_c/".
    return relative.empty() ? temporary_ / "machine" / "drive_c" : temporary_ / "machine" / "drive_c" / relative;
}

fs::path MachineFixture::D(const std::string& relative) const {
    return relative.empty() ? temporary_ / "media" : temporary_ / "media" / relative;
}

void MachineFixture::WriteHostFile(const fs::path& path, const std::string& content) {
    test_support::WriteHostFile(path, content);
}

std::string MachineFixture::ReadHostFile(const fs::path& path) { return test_support::ReadHostFile(path); }

void MachineFixture::MakeReadOnly(const fs::path& path) {
    // Takes away the three write bits and leaves the others: 0644 becomes 0444.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::vector<std::string> MachineFixture::HiddenNames(const fs::path& directory) {
    std::vector<std::string> names;
    // Looks at this directory alone, not below it, and in no defined order.
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

}  // namespace platform::kernel::test
