/*
 * Creates a uniquely named directory and removes it when the object goes; file system errors
 * during the removal are ignored, since a destructor must not throw.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
    // mkdtemp replaces the six X in place, so the string must be writable and afterwards holds the
    // real name.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code error;
    // A directory a test made read-only must not keep the tree from going.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Links are skipped because the change would reach their targets, perhaps outside the
        // tree. A directory is visited before its content, so it gets its rights back before the
        // iterator enters it.
        if (!it->is_symlink(error)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

}  // namespace test_support
