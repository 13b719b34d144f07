// A fresh machine in a temporary directory for each test, with helpers on host files.
#pragma once

#include "platform/kernel/Machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform::kernel::test {

class MachineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the machine again with changed options (the temporary directory stays).
    Machine& Reopen();

    // Host paths of drive C: and of the directory mounted as D:.
    std::filesystem::path C(const std::string& relative = "") const;
    std::filesystem::path D(const std::string& relative = "") const;

    static void WriteHostFile(const std::filesystem::path& path, const std::string& content);
    static std::string ReadHostFile(const std::filesystem::path& path);

    std::filesystem::path temporary_;
    MachineOptions options_;
};

}  // namespace platform::kernel::test
