// A fresh machine in a temporary directory for each test, and host file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform::profile::test {

class ProfileMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host paths below drive C: and below the Windows directory.
    std::filesystem::path C(const std::string& relative) const;
    std::filesystem::path Windows(const std::string& relative) const { return C("windows/" + relative); }

    static void WriteHostFile(const std::filesystem::path& path, const std::string& content);
    static std::string ReadHostFile(const std::filesystem::path& path);
    static void MakeReadOnly(const std::filesystem::path& path);
    // The names in a host directory that begin with a dot: left-over temporary files.
    static std::vector<std::string> HiddenNames(const std::filesystem::path& directory);

private:
    std::filesystem::path temporary_;
};

}  // namespace platform::profile::test
