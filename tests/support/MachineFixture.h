// A fresh machine in a temporary directory for each test, with helpers on host files.
#pragma once

#include "platform/kernel/Machine.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::kernel::test {

class MachineFixture : public ::testing::Test {
protected:
    // The machine lies in temporary_/machine, drive D: is temporary_/media.
    void SetUp() override;
    void TearDown() override;

    // Opens the machine again with changed options (the temporary directory stays).
    Machine& Reopen();

    // Host paths of drive C: and of the directory mounted as D:.
    std::filesystem::path C(const std::string& relative = "") const;
    std::filesystem::path D(const std::string& relative = "") const;

    static void WriteHostFile(const std::filesystem::path& path, const std::string& content);
    static std::string ReadHostFile(const std::filesystem::path& path);
    static void MakeReadOnly(const std::filesystem::path& path);
    // The names in a host directory that begin with a dot: temporary files left over.
    static std::vector<std::string> HiddenNames(const std::filesystem::path& directory);

    std::filesystem::path temporary_;
    MachineOptions options_;

private:
    std::optional<test_support::TemporaryDirectory> directory_;
};

}  // namespace platform::kernel::test
