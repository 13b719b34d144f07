// A fresh directory of the test's own below the system's temporary directory, removed whole.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TemporaryDirectory {
public:
    // The directory's name begins with the prefix ("kernel-test" makes /tmp/kernel-test-Ab12Cd);
    // throws when it cannot be made.
    explicit TemporaryDirectory(const std::string& prefix);
    // Removes the directory with everything in it, also what a test made read-only.
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
