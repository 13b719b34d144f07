/*
 * Gives each test a machine in a temporary directory of its own and lets the test prepare and
 * inspect the files of drive C from the host side. SetUp creates the directory and opens the
 * machine in it, so the paths are valid only after it has run; TearDown removes the whole tree.
 */
#include "ProfileMachine.h"

#include "platform/kernel/Machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::profile::test {

namespace fs = std::filesystem;

void ProfileMachine::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "profile-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in the buffer, so the path can be taken
    // from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temporary_ = pattern;
    kernel::MachineOptions options;
    options.directory = temporary_ / "machine";
    kernel::Machine::Open(options);
}

void ProfileMachine::TearDown() {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(temporary_, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Entries that a test made read-only get their owner permissions back before the removal.
        // Symbolic links are skipped because the change would apply to their target, which may lie
        // outside this tree.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(temporary_, error);
}

fs::path ProfileMachine::C(const std::string& relative) const { return temporary_ / "machine/drive_c" / relative; }

void ProfileMachine::WriteHostFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ProfileMachine::ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void ProfileMachine::MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::vector<std::string> ProfileMachine::HiddenNames(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

}  // namespace platform::profile::test
